/*
 * Decides which files outside an app's own place belong to it, so they can be removed with it. It
 * first gathers every desktop entry on the system and the names of all scanned apps. For each app
 * it then keeps only the claim names that no one else goes by. Items in the XDG base folders,
 * ~/.var/app, autostart and the user's hicolor icons are matched against those claims. Each match
 * goes through one helper that gives an item to its single claimer and drops it when two apps
 * claim it, while each app's own desktop entries are added directly.
 */
#include "core/engines/uninstall/LinuxAppLeftovers.h"

#include "core/engines/uninstall/LinuxAppIcons.h"
#include "core/engines/uninstall/LinuxDesktopEntries.h"
#include "base/FileInfo.h"
#include "base/FolderWalker.h"
#include "base/Log.h"
#include "base/StandardPath.h"

#include <QSet>
#include <algorithm>
#include <functional>

namespace roror::LinuxAppScan {

namespace {

QString lowerClaim(const QString& text)
{
    // Names shorter than three characters claim nothing: "vi" gives an empty string, which the
    // caller drops, while "Gimp" gives "gimp".
    return text.size() >= 3 ? text.toLower() : QString();
}

// The file names the app may claim leftovers by, letter case ignored: a Flatpak only by its id,
// an app whose folder stays by none.
QStringList claimsOf(const App& app)
{
    QStringList claims;
    // A kept app returns no names, so only its autostart program and its own desktop entries can
    // become its leftovers.
    if (app.kept())
        return claims;
    const QStringList texts = app.kind == Kind::flatpak ? QStringList{app.id} : QStringList{app.name, app.id};
    for (const QString& text : texts) {
        const QString claim = lowerClaim(text);
        if (!claim.isEmpty() && !claims.contains(claim))
            claims.append(claim);
    }
    return claims;
}

} // namespace

void claimLeftovers(QList<App>& apps, const Places& places, AppResolvedLanguage language)
{
    const QString& home = places.home;
    QStringList appPaths;
    // Own entries must be filled before usedByOthers runs below, since it excuses an app's own
    // entries from counting as another app's use of a name.
    for (App& app : apps) {
        appPaths.append(app.path);
        for (const DesktopEntry& entry : app.entries)
            app.ownEntries.append(entry.path);
    }
    // An item is free only if it neither lies in nor holds an app's path or a structure place;
    // ~/.local/share/applications is itself in structure, so that child of the data folder is
    // never handed out.
    const auto isFreeItem = [&](const QString& path) {
        const auto touches
            = [&path](const QString& place) { return isPathInside(place, path) || isPathInside(path, place); };
        return std::none_of(appPaths.begin(), appPaths.end(), touches)
            && std::none_of(places.structure.begin(), places.structure.end(), touches);
    };
    // Walks all apps: the first claimer becomes the owner, a second one logs both paths and drops
    // the item, and an item nobody claims stays unassigned.
    const auto assign = [&](const QString& path, const std::function<bool(qsizetype)>& claims) {
        qsizetype owner = -1;
        for (qsizetype i = 0; i < apps.size(); ++i) {
            if (!claims(i))
                continue;
            if (owner >= 0) {
                qCInfo(roror::log::uninstall)
                    << "left out" << path << ": claimed by" << apps.at(owner).path << "and" << apps.at(i).path;
                return;
            }
            owner = i;
        }
        if (owner >= 0)
            apps[owner].leftovers.append(path);
    };

    // A name is an app's only where no other app of any installation goes by it: the desktop entries
    // of the package manager, system Flatpaks, snaps, $XDG_DATA_DIRS, the user's own and the other
    // apps of this scan.
    const SystemPlaces system = systemPlaces();
    QList<NamedEntry> everyEntry;
    for (const QString& folder : system.applicationFolders)
        addNamedEntries(folder, 3, everyEntry);
    for (const QString& folder : {places.applications, places.flatpakExports}) {
        if (reachedWithoutLinks(joinPath(folder, QStringLiteral("x")), home))
            addNamedEntries(folder, 1, everyEntry);
    }
    QList<QSet<QString>> appNames;
    for (const App& app : apps) {
        QSet<QString> names;
        // The id's last dot part counts too: an id "org.example.Viewer" adds "viewer".
        for (const QString& name : {app.name, app.id, app.id.section(QLatin1Char('.'), -1)}) {
            if (!name.isEmpty())
                names.insert(name.toLower());
        }
        appNames.append(names);
    }
    // True when a desktop entry outside the app's own entries lists the name, or another scanned
    // app goes by it; the app names were lowercased above for this match.
    const auto usedByOthers = [&](qsizetype i, const QString& lowerName) {
        const QStringList& own = apps.at(i).ownEntries;
        for (const NamedEntry& entry : everyEntry) {
            if (!own.contains(entry.path) && entry.names.contains(lowerName))
                return true;
        }
        for (qsizetype j = 0; j < apps.size(); ++j) {
            if (j != i && appNames.at(j).contains(lowerName))
                return true;
        }
        return false;
    };
    QList<QStringList> claims;
    for (qsizetype i = 0; i < apps.size(); ++i) {
        QStringList own;
        for (const QString& claim : claimsOf(apps.at(i))) {
            if (usedByOthers(i, claim))
                qCInfo(roror::log::uninstall)
                    << "not claimed by" << apps.at(i).path << ": another app goes by" << claim;
            else
                own.append(claim);
        }
        claims.append(own);
    }
    for (const QString& folder : {places.config, places.data, places.state, places.cache}) {
        if (!reachedWithoutLinks(joinPath(folder, QStringLiteral("x")), home))
            continue;
        // Only direct children are matched, by their whole lowercased name, so "~/.config/gimp"
        // goes to an app claiming "gimp" but "~/.config/gimp-2" does not.
        for (const WalkEntry& item : children(folder)) {
            if (item.info.isSymbolicLink || !isFreeItem(item.path))
                continue;
            const QString lower = item.name.toLower();
            assign(item.path, [&](qsizetype i) { return claims.at(i).contains(lower); });
        }
    }
    // A Flatpak's ~/.var/app folder must carry its exact id as the folder name, letter case kept,
    // and that id must have survived as a claim.
    if (reachedWithoutLinks(joinPath(places.varApps, QStringLiteral("x")), home)) {
        for (const WalkEntry& item : children(places.varApps)) {
            if (item.info.isDirectory && !item.info.isSymbolicLink)
                assign(item.path, [&](qsizetype i) {
                    return apps.at(i).kind == Kind::flatpak && apps.at(i).id == item.name
                        && claims.at(i).contains(item.name.toLower());
                });
        }
    }
    if (reachedWithoutLinks(joinPath(places.autostart, QStringLiteral("x")), home)) {
        // A Flatpak owns an autostart entry by its file id or by running it; another app owns one
        // whose program lies in its place (the program file for a kept app), or whose file id is
        // one of its claims.
        for (const DesktopEntry& entry : desktopEntriesIn(places.autostart, language)) {
            const QString program = programOf(entry.exec);
            assign(entry.path, [&](qsizetype i) {
                const App& app = apps.at(i);
                if (app.kind == Kind::flatpak)
                    return entry.fileId == app.id || runsFlatpak(entry.exec, app.id);
                const bool starts = !program.isEmpty() && isPathInside(program, app.kept() ? app.program : app.path);
                return starts || claims.at(i).contains(entry.fileId.toLower());
            });
        }
    }
    // Desktop entries were already split one app each by the scan through entryTaken, so they are
    // added without assign's double-claim check.
    for (App& app : apps) {
        for (const DesktopEntry& entry : app.entries)
            app.leftovers.append(entry.path);
    }
    // Icons of the user's hicolor theme named by the app's id or its own entries' icon name, where
    // that name is no standard one, none of the system's themes draws it and no other entry uses it.
    IconThemes systemIcons(system.iconFolders);
    QList<QStringList> iconNames;
    for (qsizetype i = 0; i < apps.size(); ++i) {
        const App& app = apps.at(i);
        QStringList names;
        if (!app.kept()) {
            names.append(app.id);
            if (app.kind != Kind::flatpak) {
                for (const DesktopEntry& entry : app.entries) {
                    // An icon value holding a slash is a path, not a theme name, so it is not
                    // matched against hicolor file names.
                    if (!entry.icon.isEmpty() && !entry.icon.contains(QLatin1Char('/')))
                        names.append(entry.icon);
                }
            }
        }
        names.removeDuplicates();
        names.removeIf([&](const QString& name) {
            // Names are checked in lowercase against other apps, but matched below in their own
            // case.
            return name.isEmpty() || isStandardIconName(name) || usedByOthers(i, name.toLower());
        });
        iconNames.append(names);
    }
    for (const QString& iconFolder : places.iconFolders) {
        const QString hicolor = joinPath(iconFolder, QStringLiteral("hicolor"));
        // An icon root whose hicolor folder is not a directory reached without links from the home
        // is skipped.
        if (!reachedWithoutLinks(joinPath(hicolor, QStringLiteral("x")), home)
            || !fileInfo(hicolor).value_or(FileInfo{}).isDirectory)
            continue;
        WalkOptions options;
        options.maxDepth = 4;
        walkFolder(hicolor, options, [&](const WalkEntry& item) {
            if (!item.info.isRegularFile)
                return WalkAction::Continue;
            const QString extension = pathExtension(item.name);
            if (!iconExtensions().contains(extension.toLower()))
                return WalkAction::Continue;
            // pathExtension gives the extension without its dot, hence the extra character
            // chopped: "gimp.png" loses four characters and leaves "gimp".
            const QString base = item.name.chopped(extension.size() + 1);
            // iconNames is checked first, so the system themes are only looked up for names some
            // app actually has.
            assign(item.path, [&](qsizetype i) { return iconNames.at(i).contains(base) && !systemIcons.draws(base); });
            return WalkAction::Continue;
        });
    }
}

} // namespace roror::LinuxAppScan
