#include "app/pages/common/FolderBrowser.h"

#include "app/model/ThreadRelay.h"
#include "core/support/WorkKind.h"
#include "platform/LocalMounts.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformtheme.h>
#include <algorithm>
#include <atomic>
#include <functional>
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

// No icons and one kind for all: the default provider looks each entry up again (its type, its
// MIME type from its contents) on the thread that receives the entries. The kind is not empty, for
// the model shows an entry only once its gathered record differs from the bare one it starts with,
// which has none.
class NoIconProvider : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType) const override { return {}; }
    QIcon icon(const QFileInfo&) const override { return {}; }
    QString type(const QFileInfo&) const override { return QStringLiteral("entry"); }
};

// The order of QDir::Name | QDir::IgnoreCase, which the chooser has always shown.
bool shownBefore(const QString& a, const QString& b)
{
    const int folded = a.toLower().compare(b.toLower());
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace

namespace {

// The share a listing of `path` waits on: the one the folder lies on, else one mounted right in it
// (the listing looks at each entry).
QString listingPlace(const QString& path)
{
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
}

// Lists `path` on the calling thread through a QFileSystemModel, whose gatherer thread looks at the
// entries; each batch it brings moves `progress` on.
bool listFolder(const QString& path, const FolderBrowser::Listed& deliver, std::atomic<quint64>& progress)
{
    // First: the model's timers need an event dispatcher on this thread, which the loop brings.
    QEventLoop loop;
    QFileInfo info(path);
    if (!info.isDir() || !info.isReadable())
        info = QFileInfo(QDir::homePath());
    const QString folder = QDir::cleanPath(info.absoluteFilePath());
    QFileSystemModel model;
    static NoIconProvider noIcons; // asked from every listing's thread; it holds nothing
    model.setIconProvider(&noIcons);
    // Nothing is watched: adding a watch looks the folder up on this thread's behalf anyway, and
    // the listing is taken once, as the chooser always did.
    model.setOption(QFileSystemModel::DontWatchForChanges);
    model.setReadOnly(true);
    // Hidden entries left out, as the open panels do by default; links to folders or files
    // listed as what they lead to; broken links, pipes and devices left out.
    model.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    bool loaded = false;
    QObject::connect(&model, &QFileSystemModel::directoryLoaded, &loop, [&](const QString& at) {
        if (QDir::cleanPath(at) == QDir::cleanPath(model.rootPath())) {
            loaded = true;
            loop.quit();
        }
    });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &loop,
                     [&progress] { progress.fetch_add(1, std::memory_order_relaxed); });
    // An invalid root: the folder went away meanwhile; an empty answer.
    if (model.setRootPath(folder).isValid() && !loaded)
        loop.exec();
    QStringList folders;
    QStringList files;
    const QModelIndex root = model.index(folder);
    for (int row = 0, rows = model.rowCount(root); row < rows; ++row) {
        const QModelIndex entry = model.index(row, 0, root);
        (model.isDir(entry) ? folders : files).append(model.fileName(entry));
    }
    deliver(folder, folders, files);
    return true;
}

FolderBrowser::Lister& lister()
{
    static FolderBrowser::Lister instance;
    return instance;
}

} // namespace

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
    m_folderCount = 0;
    m_selectedIndex = -1;
    m_state = State::listing;
    const quint64 request = ++m_request;
    Listed done = [relay = m_relay, browser = this, request](const QString& folder, const QStringList& folders,
                                                             const QStringList& files) {
        // Run on the browser's thread, and only while it exists.
        relay->post([browser, request, folder, folders, files] { browser->listed(request, folder, folders, files); });
    };
    m_answerTimer.stop();
    if (lister()) {
        lister()(m_folder, std::move(done));
        m_answerTimer.start();
    } else {
        // The entries come through `done`, also after the listing was given up; the future says
        // only that it was given up, or refused at once while its share holds one given up before.
        const QString path = m_folder;
        QFuture<bool> listing = folderListings().start<bool>(
            listingPlace(path),
            [path, done = std::move(done)](std::atomic<quint64>& progress) { return listFolder(path, done, progress); },
            answerLimit);
        if (listing.isFinished() && listing.resultCount() == 0) {
            m_state = State::notAnswering;
        } else {
            listing.onFailed([relay = m_relay, browser = this, request](const WorkStalled&) {
                relay->post([browser, request] {
                    if (request == browser->m_request)
                        browser->giveUp();
                });
                return false;
            });
        }
    }
    emit folderChanged();
    emit selectedIndexChanged();
}

void FolderBrowser::listed(quint64 request, const QString& folder, QStringList folders, QStringList files)
{
    if (request != m_request)
        return;
    m_answerTimer.stop();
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
    m_selectedIndex = -1;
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
