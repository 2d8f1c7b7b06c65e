/*
 * Builds the main window behind the IMainWindow interface: the form and its stage driver are made
 * together in the constructor, the form serves as the interface's widget, and settings and
 * shutdown requests are forwarded to the form and the stages.
 */
#include "services/mainwindow/main_window_factory.h"

#include "mainwindow/ui/plmain.h"
#include "mainwindow/ui/plmain_stages.h"

namespace orvanta {

namespace {

class TMainWindow : public IMainWindow
{
public:
    TMainWindow(IWindowMessages *AMessages, const QStringList &AArgs)
        : FForm(std::make_unique<TForm1>()), FStages(new TMainFormStages(FForm.get(), AMessages, AArgs))
    {
    }

    QWidget *Widget() override { return FForm.get(); }
    void OpenSettingsWindow(int ACategory, int AChild) override { FForm->OpenSettingsWindow(ACategory, AChild); }
    void SystemShutdown() override
    {
        // Shutdown runs only while the stages have not finished their de-initialisation, so a
        // second request after it does nothing.
        if (!FStages->DeinitDone())
            FStages->SystemShutdown();
    }

private:
    std::unique_ptr<TForm1> FForm;
    // Owned by the window: its destruction stage runs while the window goes.
    TMainFormStages *FStages;
};

} // namespace

std::unique_ptr<IMainWindow> CreateMainWindow(IWindowMessages *AMessages, const QStringList &AArgs)
{
    return std::make_unique<TMainWindow>(AMessages, AArgs);
}

} // namespace orvanta
