/*
 * Holds one process-wide window maker in a function-local static, which SetBackupProgressMaker
 * replaces and ShowBackupProgress calls.
 */
#include "player/backup/backup_progress.h"

namespace orvanta {

namespace {
TBackupProgressMaker &maker()
{
    static TBackupProgressMaker m;
    return m;
}
} // namespace

void SetBackupProgressMaker(TBackupProgressMaker AMaker)
{
    maker() = std::move(AMaker);
}

std::unique_ptr<IBackupProgress> ShowBackupProgress(bool ANormal)
{
    return maker() ? maker()(ANormal) : nullptr;
}

} // namespace orvanta
