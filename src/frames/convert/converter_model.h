#pragma once

// The converter dialog's state without its window: the presets read from "Presets/Encoder.prs", the chosen
// one, the three edits of the preset editor and the output folder; what OK stores in the profile and the
// file. A presets file that was not read completely is never written back.

#include "frames/convert/encoder_presets.h"

class TProfileStd;

namespace orvanta::convert {

class TConverterModel
{
public:
    // Reads the presets and takes the last choice from the profile (null: none).
    void Load(const QString &AFileName, const TProfileStd *AProfile);

    const QVector<TEncoderPreset> &Presets() const { return FPresets; }
    int Selected() const { return FSelected; }
    // The chosen preset's texts into the edits; an index outside the list chooses none and keeps the edits.
    void Select(int AIndex);
    // The error met while reading the presets; empty when all was read.
    const QString &LoadError() const { return FLoadError; }
    bool DontSave() const { return FDontSave; }

    TEncoderPreset Edit;
    QString OutDir;

    // "Add": the edits as a new preset at the end. False with AError when the list is full.
    bool Add(QString &AError);
    // "Save" and "Delete" act on the chosen preset; nothing without one.
    void SaveSelected();
    void DeleteSelected();

    // OK: the choice and the edits into the profile, then the presets file unless it was not read whole.
    // False with AError when the file could not be written (the profile is set all the same).
    bool Accept(TProfileStd &AProfile, QString &AError) const;

private:
    QString FFileName;
    QVector<TEncoderPreset> FPresets;
    int FSelected = -1;
    bool FDontSave = false;
    QString FLoadError;
};

} // namespace orvanta::convert
