#include "app/pages/common/FolderBrowser.h"

#include "app/model/ThreadRelay.h"
#include "base/WhenEnded.h"
#include "base/WorkKind.h"
#include "base/WorkKinds.h"
#include "base/LocalMounts.h"

#include <QDir>
#include <cstring>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformtheme.h>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace roror {

namespace {

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The folder `path` names as the user named it (a link stays a link, so Choose gives back what
// was shown); the home folder for no path or a relative one. Text only: nothing is looked up.
QString namedFolder(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return QDir::cleanPath(QDir::homePath());
    return QDir::cleanPath(path);
}

// The order of QDir::Name | QDir::IgnoreCase, which the chooser has always shown.
bool shownBefore(const QString& a, const QString& b)
{
    const int folded = a.toLower().compare(b.toLower());
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace

namespace {

// The share a listing of `path` waits on: the one the folder lies on, else one mounted right in it
// (the listing looks at each entry). Found off the window thread, since it follows links.
WorkPlace listingPlace(const QString& path)
{
    return placeOfPath(path, [path] {
        QString place = LocalMounts::shareOf(path);
        if (!place.isEmpty())
            return place;
        const QString folder = QDir::cleanPath(path);
        for (const QString& below : LocalMounts::sharesBelow(folder)) {
            if (QFileInfo(below).path() == folder) {
                place = LocalMounts::shareOf(below);
                if (!place.isEmpty())
                    return place;
            }
        }
        return place;
    });
}

// Lists `path` on the calling thread: the names as the folder holds them (no entry is looked at
// through a link for that), hidden ones left out as the open panels do by default. A link is listed
// as what it leads to, a broken one, pipes and devices left out. A link into a share is looked at
// last: what answers is delivered first with those links marked, then again once they all answered,
// so one link into a share that stopped answering never hides the folder's own entries.
// Only files of `extensions` (lower case) are kept: a folder of a million files costs no memory
// when none of them is offered.
bool listFolder(const QString& path, const QStringList& extensions, const FolderBrowser::Listed& deliver,
                std::atomic<quint64>& progress)
{
    QFileInfo info(path);
    if (!info.isDir() || !info.isReadable())
        info = QFileInfo(QDir::homePath());
    const QString folder = QDir::cleanPath(info.absoluteFilePath());
    const QByteArray encoded = QFile::encodeName(folder);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        deliver(folder, {}, {}, {});
        return true;
    }
    QStringList folders;
    QStringList files;
    QStringList links; // leading into a share
    const QString ownShare = LocalMounts::shareHolding(folder);
    const auto offered = [&](const char* name) {
        const char* dot = std::strrchr(name, '.');
        return dot && dot != name && extensions.contains(QFile::decodeName(dot + 1).toLower());
    };
    const auto sort = [&](const QString& name, const struct stat& st) {
        if (S_ISDIR(st.st_mode))
            folders.append(name);
        else if (S_ISREG(st.st_mode) && offered(QFile::encodeName(name).constData()))
            files.append(name);
    };
    while (const dirent* entry = ::readdir(dir)) {
        progress.fetch_add(1, std::memory_order_relaxed);
        if (entry->d_name[0] == '.')
            continue;
        // The listing's own type spares a look at each entry where it is known.
        if (entry->d_type == DT_REG) {
            if (offered(entry->d_name))
                files.append(QFile::decodeName(entry->d_name));
            continue;
        }
        const QString name = QFile::decodeName(entry->d_name);
        if (entry->d_type == DT_DIR) {
            folders.append(name);
            continue;
        }
        struct stat st { };
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISLNK(st.st_mode)) {
            sort(name, st);
            continue;
        }
        // Where the link leads, read as text: looking there may be what never answers.
        char buffer[PATH_MAX];
        const ssize_t length = ::readlinkat(::dirfd(dir), entry->d_name, buffer, sizeof buffer);
        const QString text = length > 0 ? QFile::decodeName(QByteArray(buffer, int(length))) : QString();
        const QString target = text.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absoluteFilePath(text));
        const QString share = target.isEmpty() ? QString() : LocalMounts::shareHolding(target);
        if (!share.isEmpty() && share != ownShare) {
            links.append(name);
            continue;
        }
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0)
            sort(name, st);
    }
    if (!links.isEmpty()) {
        deliver(folder, folders + links, files, links);
        for (const QString& name : std::as_const(links)) {
            struct stat st { };
            if (::fstatat(::dirfd(dir), QFile::encodeName(name).constData(), &st, 0) == 0)
                sort(name, st);
            progress.fetch_add(1, std::memory_order_relaxed);
        }
    }
    ::closedir(dir);
    deliver(folder, folders, files, {});
    return true;
}

// A look at a listing's share starts this often while the listing waits.
constexpr std::chrono::milliseconds lookInterval{1000};
// How long a listing may stand still before it is given up. A look at its share that comes back
// within the share's own limit moves it on, so on a share only a look that does not ends it.
constexpr std::chrono::milliseconds listingLimit = lookInterval + shareLookLimit + std::chrono::seconds(1);

FolderBrowser::Lister& lister()
{
    static FolderBrowser::Lister instance;
    return instance;
}

} // namespace

// What a listing waits on and how far it moved, shared by the window thread and the listing's.
struct FolderBrowser::Watch {
    std::mutex lock;
    std::optional<QString> share;             // once known; empty for local disks
    std::atomic<quint64>* progress = nullptr; // the listing's counter, while it runs
    quint64 lent = 0;                         // what looks that came back added to it
    quint64 own = 0;                          // the listing's own steps when last seen
    std::chrono::steady_clock::time_point ownMovedAt;
    bool lookOut = false;
    QFuture<bool> listing;
};

void FolderBrowser::setLister(Lister replacement)
{
    lister() = std::move(replacement);
}

FolderBrowser::FolderBrowser(QObject* parent)
    : QObject(parent)
    , m_relay(std::make_shared<ThreadRelay>(this))
{
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(answerLimit);
    connect(&m_answerTimer, &QTimer::timeout, this, &FolderBrowser::giveUp);
    m_lookTimer.setInterval(lookInterval);
    connect(&m_lookTimer, &QTimer::timeout, this, &FolderBrowser::lookAtShares);
}

FolderBrowser::~FolderBrowser()
{
    m_relay->detach();
}

bool FolderBrowser::desktopDialogAvailable()
{
    const QPlatformTheme* theme = QGuiApplicationPrivate::platformTheme();
    return theme && theme->usePlatformNativeDialog(QPlatformTheme::FileDialog);
}

bool FolderBrowser::canGoUp() const
{
    return !m_folder.isEmpty() && m_folder != QLatin1String("/");
}

void FolderBrowser::setSelectedIndex(int index)
{
    if (index < -1 || index >= m_children.size())
        index = -1;
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    emit selectedIndexChanged();
}

QVariantList FolderBrowser::unansweredFlags() const
{
    QVariantList flags;
    flags.reserve(m_children.size());
    for (const QString& child : m_children)
        flags.append(m_unanswered.contains(child));
    return flags;
}

QString FolderBrowser::chosenPath() const
{
    if (m_selectedIndex >= 0 && m_selectedIndex < m_children.size())
        return joined(m_folder, m_children.at(m_selectedIndex));
    return m_folder;
}

void FolderBrowser::show(const QString& path)
{
    // The folder is shown at once by name, its entries once listed.
    m_folder = namedFolder(path);
    m_children.clear();
    m_unanswered.clear();
    m_folderCount = 0;
    m_selectedIndex = -1;
    m_state = State::listing;
    const quint64 request = ++m_request;
    Listed found = [relay = m_relay, browser = this, request](const QString& folder, const QStringList& folders,
                                                              const QStringList& files, const QStringList& unanswered) {
        // Run on the browser's thread, and only while it exists.
        relay->post([browser, request, folder, folders, files, unanswered] {
            browser->listed(request, folder, folders, files, unanswered);
        });
    };
    m_answerTimer.stop();
    if (lister()) {
        lister()(m_folder, std::move(found));
        m_answerTimer.start();
    } else {
        // The entries come through `done`, also after the listing was given up; the future says
        // only that it was given up, or refused at once while its share holds one given up before.
        const QString path = m_folder;
        const auto watch = std::make_shared<Watch>();
        WorkPlace place = listingPlace(path);
        if (place.find) {
            place.find = [watch, find = std::move(place.find)] {
                const QString share = find();
                const std::lock_guard held(watch->lock);
                watch->share = share;
                return share;
            };
        } else {
            watch->share = place.known;
        }
        QFuture<bool> listing = folderListings().start<bool>(
            std::move(place),
            [path, extensions = m_fileExtensions, found = std::move(found), watch](std::atomic<quint64>& progress) {
                {
                    const std::lock_guard held(watch->lock);
                    watch->progress = &progress;
                    watch->ownMovedAt = std::chrono::steady_clock::now();
                }
                const auto ended = qScopeGuard([&watch] {
                    const std::lock_guard held(watch->lock);
                    watch->progress = nullptr;
                });
                return listFolder(path, extensions, found, progress);
            },
            listingLimit);
        if (listing.isFinished() && listing.resultCount() == 0) {
            m_state = State::notAnswering;
        } else {
            watch->listing = listing;
            m_watches.push_back(watch);
            if (!m_lookTimer.isActive())
                m_lookTimer.start();
            whenEnded(listing, this, [this, request](QFuture<bool> ended) {
                try {
                    ended.waitForFinished();
                } catch (const WorkStalled&) {
                    if (request == m_request)
                        giveUp();
                }
            });
        }
    }
    emit folderChanged();
    emit selectedIndexChanged();
}

void FolderBrowser::listed(quint64 request, const QString& folder, QStringList folders, QStringList files,
                           const QStringList& unanswered)
{
    if (request != m_request)
        return;
    m_answerTimer.stop();
    // A listing told again (its links into shares answered) keeps what was selected.
    const QString selected
        = m_state == State::listed && m_selectedIndex >= 0 ? m_children.value(m_selectedIndex) : QString();
    m_unanswered = unanswered;
    m_folder = folder;
    std::sort(folders.begin(), folders.end(), shownBefore);
    m_children = folders;
    m_folderCount = static_cast<int>(folders.size());
    if (!m_fileExtensions.isEmpty()) {
        std::sort(files.begin(), files.end(), shownBefore);
        for (const QString& name : files) {
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot > 0 && m_fileExtensions.contains(name.mid(dot + 1).toLower()))
                m_children.append(name);
        }
    }
    m_selectedIndex = selected.isEmpty() ? -1 : static_cast<int>(m_children.indexOf(selected));
    m_state = State::listed;
    emit folderChanged();
    emit selectedIndexChanged();
}

void FolderBrowser::giveUp()
{
    if (m_state != State::listing)
        return;
    m_state = State::notAnswering;
    emit folderChanged();
}

void FolderBrowser::lookAtShares()
{
    std::erase_if(m_watches, [](const std::shared_ptr<Watch>& watch) { return watch->listing.isFinished(); });
    if (m_watches.empty())
        m_lookTimer.stop();
    for (const std::shared_ptr<Watch>& watch : m_watches)
        lookAtShare(watch);
}

void FolderBrowser::lookAtShare(const std::shared_ptr<Watch>& watch)
{
    QString share;
    {
        const std::lock_guard held(watch->lock);
        if (!watch->progress || watch->lookOut || !watch->share || watch->share->isEmpty())
            return;
        // The listing's own steps, without what looks lent it: a share that answers looks but never
        // this listing holds it no longer than the stall limit of work on a share.
        const quint64 own = watch->progress->load(std::memory_order_relaxed) - watch->lent;
        const auto now = std::chrono::steady_clock::now();
        if (own != watch->own) {
            watch->own = own;
            watch->ownMovedAt = now;
        }
        if (now - watch->ownMovedAt >= scanStallLimit)
            return;
        watch->lookOut = true;
        share = *watch->share;
    }
    // The look runs in our helper program: this thread only hands it over.
    LocalMounts::lookAtShare(share, [watch](bool answered) {
        const std::lock_guard held(watch->lock);
        watch->lookOut = false;
        if (answered && watch->progress) {
            watch->progress->fetch_add(1, std::memory_order_relaxed);
            ++watch->lent;
        }
    });
}

void FolderBrowser::setFileExtensions(const QStringList& extensions)
{
    if (extensions == m_fileExtensions)
        return;
    m_fileExtensions = extensions;
    if (!m_folder.isEmpty())
        show(m_folder);
    else
        emit folderChanged();
}

void FolderBrowser::enter(int index)
{
    if (index >= 0 && index < m_folderCount)
        show(joined(m_folder, m_children.at(index)));
}

void FolderBrowser::goUp()
{
    if (canGoUp())
        show(QFileInfo(m_folder).path());
}

} // namespace roror
