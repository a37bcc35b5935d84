#include "core/engines/clean/CleanWhitelistStore.h"

#include "core/engines/clean/CleanFileError.h"
#include "core/engines/clean/CleanListText.h"
#include "core/engines/clean/CleanPlaces.h"
#include "core/engines/clean/CleanWhitelistMatcher.h"
#include "core/model/SystemReason.h"
#include "base/AtomicFile.h"
#include "base/StandardPath.h"
#include "base/PlaceCatalogue.h"

#include <QDir>
#include <QSet>

namespace roror::CleanWhitelistStore {

namespace {

QStringList trimmedUnique(const QStringList& items, bool dropComments)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& item : items) {
        const QString pattern = item.trimmed();
        if (pattern.isEmpty() || (dropComments && pattern.startsWith(QLatin1Char('#'))))
            continue;
        if (seen.contains(pattern))
            continue;
        seen.insert(pattern);
        result.append(pattern);
    }
    return result;
}

QString configFolder(const QString& home)
{
    return joinPath(joinPath(home, QStringLiteral(".config")), QStringLiteral("roror"));
}

} // namespace

const QStringList& defaultPatterns()
{
    return placeCatalogue() == PlaceCatalogue::linuxDesktop ? linuxDefaultPatterns() : macDefaultPatterns();
}

const QStringList& macDefaultPatterns()
{
    static const QStringList patterns = {
        QStringLiteral("$HOME/Library/Caches/ms-playwright*"),
        QStringLiteral("$HOME/.cache/huggingface*"),
        QStringLiteral("$HOME/.m2/repository/*"),
        QStringLiteral("$HOME/.gradle/caches/*"),
        QStringLiteral("$HOME/.gradle/daemon/*"),
        QStringLiteral("$HOME/.ollama/models/*"),
        QStringLiteral("$HOME/Library/Caches/com.nssurge.surge-mac/*"),
        QStringLiteral("$HOME/Library/Application Support/com.nssurge.surge-mac/*"),
        QStringLiteral("$HOME/Library/Caches/org.R-project.R/R/renv/*"),
        QStringLiteral("$HOME/Library/Caches/pypoetry/virtualenvs*"),
        QStringLiteral("$HOME/Library/Caches/JetBrains*"),
        QStringLiteral("$HOME/Library/Caches/com.jetbrains.toolbox*"),
        QStringLiteral("$HOME/Library/Caches/tealdeer/tldr-pages"),
        QStringLiteral("$HOME/Library/Application Support/JetBrains*"),
        QStringLiteral("$HOME/Library/Caches/com.apple.finder"),
        QStringLiteral("$HOME/Library/Mobile Documents*"),
        QStringLiteral("$HOME/Library/Caches/com.apple.FontRegistry*"),
        QStringLiteral("$HOME/Library/Caches/com.apple.spotlight*"),
        QStringLiteral("$HOME/Library/Caches/com.apple.Spotlight*"),
        QStringLiteral("$HOME/Library/Caches/CloudKit*"),
        QStringLiteral("FINDER_METADATA"),
    };
    return patterns;
}

// What a Linux desktop user keeps in the caches that is costly or impossible to get back.
const QStringList& linuxDefaultPatterns()
{
    static const QStringList patterns = {
        // Downloaded model weights and data sets
        QStringLiteral("$HOME/.cache/huggingface*"),
        QStringLiteral("$HOME/.cache/torch*"),
        QStringLiteral("$HOME/.cache/whisper*"),
        QStringLiteral("$HOME/.cache/lm-studio*"),
        QStringLiteral("$HOME/.cache/gpt4all*"),
        QStringLiteral("$HOME/.cache/llama.cpp*"),
        QStringLiteral("$HOME/.cache/modelscope*"),
        QStringLiteral("$HOME/.cache/kagglehub*"),
        QStringLiteral("$HOME/.cache/sentence_transformers*"),
        QStringLiteral("$HOME/.cache/clip*"),
        QStringLiteral("$HOME/.ollama/models/*"),
        // Virtual environments and tool environments kept in the caches
        QStringLiteral("$HOME/.cache/pypoetry/virtualenvs*"),
        QStringLiteral("$HOME/.cache/pre-commit*"),
        QStringLiteral("$HOME/.cache/R/renv/*"),
        QStringLiteral("$HOME/.cache/bazel*"),
        // Build tools' downloaded libraries
        QStringLiteral("$HOME/.m2/repository/*"),
        QStringLiteral("$HOME/.gradle/caches/*"),
        QStringLiteral("$HOME/.gradle/daemon/*"),
        // IDE indexes and local history
        QStringLiteral("$HOME/.cache/JetBrains*"),
        QStringLiteral("$HOME/.cache/Google/AndroidStudio*"),
        // Browsers that test tools downloaded
        QStringLiteral("$HOME/.cache/ms-playwright*"),
        QStringLiteral("$HOME/.cache/puppeteer*"),
        QStringLiteral("$HOME/.cache/Cypress*"),
        QStringLiteral("$HOME/.cache/selenium*"),
        // Music players' offline media
        QStringLiteral("$HOME/.cache/spotify*"),
        QStringLiteral("$HOME/.var/app/com.spotify.Client/cache/spotify*"),
        // Files not yet written anywhere else: mail kept offline, uploads waiting in a sync cache,
        // files received over Bluetooth
        QStringLiteral("$HOME/.cache/evolution*"),
        QStringLiteral("$HOME/.cache/rclone*"),
        QStringLiteral("$HOME/.cache/obexd*"),
        // Password manager state
        QStringLiteral("$HOME/.cache/keepassxc*"),
        // Downloads that may be gone from where they came from
        QStringLiteral("$HOME/.cache/winetricks*"),
        QStringLiteral("$HOME/.cache/tealdeer/tldr-pages"),
    };
    return patterns;
}

namespace {

// The current location, then the legacy one; only the first that is there is read.
const QStringList& listLocations()
{
    static const QStringList locations
        = {QStringLiteral(".config/roror/whitelist"), QStringLiteral(".config/zida/whitelist")};
    return locations;
}

// The patterns a list file holds: an empty list when it holds none, the defaults only when there is no file.
QStringList linesOf(const std::optional<CleanListText::ListFile>& file)
{
    if (!file)
        return defaultPatterns();
    return trimmedUnique(CleanListText::splitAtLineBreaks(file->text), /*dropComments=*/true);
}

CleanWhitelistState patternsOf(const std::optional<CleanListText::ListFile>& file)
{
    const QStringList patterns = linesOf(file);
    if (patterns.isEmpty())
        return {defaultPatterns()};
    return {patterns};
}

} // namespace

QString configURL(const QString& home)
{
    return joinPath(home, listLocations().at(0));
}

QString legacyConfigURL(const QString& home)
{
    return joinPath(home, listLocations().at(1));
}

CleanWhitelistState load(const QString& home)
{
    return patternsOf(CleanListText::readListFile(home, listLocations()));
}

QStringList defaultsAtEveryCacheRoot(const QStringList& patterns, const QString& home)
{
    if (placeCatalogue() != PlaceCatalogue::linuxDesktop)
        return {};
    static const QString cacheHome = QStringLiteral("$HOME/.cache/");
    QStringList names;
    for (const QString& pattern : patterns) {
        if (pattern.startsWith(cacheHome) && linuxDefaultPatterns().contains(pattern))
            names.append(pattern.mid(cacheHome.size()));
    }
    if (names.isEmpty())
        return {};
    // Each Flatpak app's cache folder, and each snap's, in every revision and in common; links are
    // never taken for one.
    const QStringList roots = CleanPlaces::allowedRoots(home);
    QStringList cacheRoots;
    for (const QString& root : {QStringLiteral(".var/app/*/cache"), QStringLiteral("snap/*/*/.cache")})
        cacheRoots += CleanPlaces::resolved(home, root, roots);
    QStringList result;
    for (const QString& root : cacheRoots) {
        for (const QString& name : names)
            result.append(joinPath(root, name));
    }
    return result;
}

CleanWhitelistState loadForClean(const QString& home)
{
    const auto file = CleanListText::readListFile(home, listLocations());
    CleanWhitelistState state = patternsOf(file);
    for (const QString& pattern : state.patterns) {
        if (CleanListText::holdsControlCharacter(pattern))
            throw CleanFileError(CleanFileError::Kind::controlCharacter, file->path,
                                 QStringLiteral("“%1”").arg(CleanListText::visibleLine(pattern)));
        if (!CleanWhitelistMatcher::canEverMatch(pattern, home))
            throw CleanFileError(CleanFileError::Kind::neverMatches, file->path,
                                 QStringLiteral("“%1”").arg(CleanListText::visibleLine(pattern)));
    }
    state.patterns += defaultsAtEveryCacheRoot(state.patterns, home);
    return state;
}

void save(const CleanWhitelistState& state, const QString& home, const std::optional<CleanWhitelistState>& loaded)
{
    const QString folder = configFolder(home);
    if (!QDir().mkpath(folder))
        throw CleanFileError(CleanFileError::Kind::folderNotCreated, folder);

    const QString path = configURL(home);
    AtomicFile file(path);
    if (!file.open())
        throw CleanFileError(CleanFileError::Kind::notWritten, path, SystemReason::shown(file.errorString()));
    // Comment-looking patterns are kept here; the next load reads them as comments.
    QStringList patterns = trimmedUnique(state.patterns, /*dropComments=*/false);
    if (loaded) {
        // Read under the lock the write holds, so nothing saved in between is lost. A list saved
        // empty is merged as the empty list it is, not as the defaults a run would use in its place.
        const auto file = CleanListText::readListFile(home, listLocations());
        if (patternsOf(file) != *loaded)
            patterns = CleanListText::mergeLines(loaded->patterns, patterns, linesOf(file));
    }
    QStringList lines = {
        QStringLiteral("# Roror Whitelist - Protected paths won't be deleted"),
        QStringLiteral("# Add one path or pattern per line to keep it safe."),
        QString(),
    };
    lines += patterns;
    const QByteArray content = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (!file.write(content) || !file.commit())
        throw CleanFileError(CleanFileError::Kind::notWritten, path, SystemReason::shown(file.errorString()));
}

} // namespace roror::CleanWhitelistStore
