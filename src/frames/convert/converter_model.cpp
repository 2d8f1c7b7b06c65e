/*
 * Load reads the presets and picks the starting choice, and Select copies a preset into Edit. Add,
 * SaveSelected and DeleteSelected change only the in-memory list. Accept writes the choice into
 * the profile and the list back to the file. FDontSave is set when the read did not succeed, and
 * it keeps Accept from overwriting a file that was only partly read.
 */
#include "frames/convert/converter_model.h"

#include "core/settings/com_profile.h"

namespace orvanta::convert {

void TConverterModel::Load(const QString &AFileName, const TProfileStd *AProfile)
{
    FFileName = AFileName;
    FDontSave = !ReadEncoderPresets(AFileName, FPresets, FLoadError);
    FSelected = FPresets.isEmpty() ? -1 : 0;
    if (AProfile) {
        // The profile's stored index goes through Select, so an index beyond the list leaves
        // nothing chosen and the edits unchanged.
        Select(AProfile->enc_prsindex);
        OutDir = AProfile->enc_outdir;
    } else {
        // With no profile the first preset is chosen, or none when the list is empty.
        Select(FSelected);
    }
}

void TConverterModel::Select(int AIndex)
{
    if (AIndex < 0 || AIndex >= FPresets.size()) {
        FSelected = -1;
        return;
    }
    FSelected = AIndex;
    Edit = FPresets[AIndex];
}

bool TConverterModel::Add(QString &AError)
{
    if (FPresets.size() >= MaxEncoderPresets) {
        AError = QStringLiteral("The preset list is full (%1 presets).").arg(MaxEncoderPresets);
        return false;
    }
    // The preset is clamped so the list holds what the file will store; the choice does not move
    // to the new preset.
    FPresets.push_back(ClampedPreset(Edit));
    return true;
}

void TConverterModel::SaveSelected()
{
    if (FSelected >= 0)
        FPresets[FSelected] = ClampedPreset(Edit);
}

void TConverterModel::DeleteSelected()
{
    if (FSelected < 0)
        return;
    FPresets.removeAt(FSelected);
    // Deleting the last preset leaves nothing chosen. Deleting an earlier one keeps the index,
    // which then names the next preset: deleting index 1 of 3 chooses the former index 2. Edit is
    // left as it was.
    if (FSelected >= FPresets.size())
        FSelected = -1;
}

bool TConverterModel::Accept(TProfileStd &AProfile, QString &AError) const
{
    AProfile.enc_prsindex = FSelected;
    AProfile.enc_prsname = FSelected >= 0 ? FPresets[FSelected].Name : QString();
    AProfile.enc_outdir = OutDir;
    // The extension and command come from the edits, not from the chosen preset, so unsaved edits
    // still apply.
    AProfile.enc_ext = Edit.Ext;
    AProfile.enc_command = Edit.Command;
    // With a partly read file the profile is set, the file is left untouched, and Accept reports
    // success.
    if (FDontSave)
        return true;
    return WriteEncoderPresets(FFileName, FPresets, AError);
}

} // namespace orvanta::convert
