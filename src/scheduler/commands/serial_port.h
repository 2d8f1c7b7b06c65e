#pragma once

// Serial ports and devices that commands switch or write to. A port is opened by the path the settings
// give its name, once, and kept; each name has its own handle. Only names listed in the settings are ever
// opened.

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace orvanta::scheduler {

// The line functions of a port: DTR and the break state of the transmit line.
enum class TPortLine { Dtr, Break };

class ISerialPort
{
public:
    virtual ~ISerialPort() = default;
    // Raises or drops the line; false with the system's error number in AError.
    virtual bool SetLine(TPortLine ALine, bool AOn, int &AError) = 0;
};

// A terminal device opened read-write, without becoming the controlling terminal.
class TSerialPort : public ISerialPort
{
public:
    ~TSerialPort() override;
    // nullptr with the system's error number in AError.
    static std::unique_ptr<TSerialPort> Open(const QString &APath, int &AError);
    bool SetLine(TPortLine ALine, bool AOn, int &AError) override;
    int Fd() const { return FFd; }

private:
    explicit TSerialPort(int AFd) : FFd(AFd) {}
    int FFd = -1;
};

// The "name=path" entry of ANames whose name equals AName without regard to case; empty when none.
QString ListedDevicePath(const QStringList &ANames, const QString &AName);

// Writes AData to the device at APath (opened for writing, no creation); an empty text or the system's message.
QString WriteDevice(const QString &APath, const QByteArray &AData);

} // namespace orvanta::scheduler
