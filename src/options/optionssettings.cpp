/*
 * Translates between stored settings and the options panel's controls. read gathers the state the
 * panel opens with, readClockChoice decodes DorClock, and store writes the panel's choices back.
 * Both read and store change context.state.ClockMinute, which carries the clock minute from
 * opening to OK.
 */
#include "options/optionssettings.h"

#include "options/folderlisting.h"
#include "store/ilvanesettings.h"
#include "platform/platform.h"
#include "store/appcontext.h"
#include "store/appstate.h"
#include "store/blanks.h"

namespace OptionsSettings {

namespace {
// Drops one trailing "/" unless the string is only "/": "C:/App/skin/" becomes "C:/App/skin", and
// "/" stays as it is.
QString withoutTrailingSeparator(QString folder) {
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}
} // namespace

ClockChoice readClockChoice(AppContext& context) {
    const auto dorClock = IlvaneSettings(context.platform.settings).dorClock();
    if (const auto minute = IlvaneSettings::dorClockMinute(dorClock))
        context.state.ClockMinute = *minute;
    return {IlvaneSettings::dorClockIsOn(dorClock), context.state.ClockMinute == QStringLiteral("00")};
}

Opening read(AppContext& context, const QString& expectedEntry) {
    const IlvaneSettings settings(context.platform.settings);
    Opening opening;

    opening.skinFolder = withoutTrailingSeparator(context.state.skinFolder());
    opening.skinTabEnabled = FolderListing::hasOrdinaryFile(opening.skinFolder);
    if (const auto skin = settings.skin())
        opening.skinNow = Blanks::trim(*skin);

    // Both must pass; a value that cannot be read passes.
    const auto runEntry = settings.runEntry();
    opening.launchChecked =
        IlvaneSettings::demIsOn(settings.dem()) && (!runEntry || *runEntry == expectedEntry);

    opening.clock = readClockChoice(context);

    opening.profileFolder = withoutTrailingSeparator(context.state.AppFolder);
    opening.profil = settings.profil();
    return opening;
}

void store(AppContext& context, const Choices& choices, const QString& expectedEntry) {
    IlvaneSettings settings(context.platform.settings);
    if (choices.launch)
        settings.setRunEntry(expectedEntry);
    else
        settings.removeRunEntry();

    // With the clock off, or with neither frequency chosen, ClockMinute keeps its value and is
    // still written into DorClock below.
    if (choices.dorClock) {
        if (choices.hourly)
            context.state.ClockMinute = QStringLiteral("00");
        else if (choices.halfHourly)
            context.state.ClockMinute = QStringLiteral("30");
    }
    // This runs after ClockMinute is updated, so DorClock stores the new minute.
    settings.setDorClock(choices.dorClock, context.state.ClockMinute);
    settings.setDem(choices.launch);
}

} // namespace OptionsSettings
