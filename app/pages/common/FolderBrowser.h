#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace roror {

class ThreadRelay;

// The folder chooser's state: the folder on screen, its sub-folders, and at most one of them
// selected. What Choose returns is the folder on screen unless a sub-folder was selected, the way
// the system's open panels behave; nothing is selected when a folder is first shown.
// With file extensions set it chooses a file instead: the files of those extensions (in any case)
// follow the sub-folders, and only a selected file is a choice.
// Folders are listed off the window thread, on threads kept for listings, since a folder on a
// share, or a link into a share, may never answer: the window only ever gets names. A link into a
// share is looked at after the folder's own entries, which show meanwhile, the link marked.
// A listing on a share is judged by the share: while looks at the share come back within the
// share's own limit, a slow listing is shown as being looked at, up to the stall limit of the
// share's work; once a look does not, or after a few seconds standing still on a local disk, it is
// given up and the folder shown as not answering. One that answers later is still shown.
// Listings on one share take turns, so a share that stopped answering holds one listing's threads,
// and a folder there shows as not answering at once until that listing comes back; the listings of
// all choosers together hold a few threads at most.
class FolderBrowser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    Q_PROPERTY(QStringList children READ children NOTIFY folderChanged)
    // The children that are links whose look has not come back: listed, marked as not answering;
    // and the same as one flag per child, for the rows.
    Q_PROPERTY(QStringList unanswered READ unanswered NOTIFY folderChanged)
    Q_PROPERTY(QVariantList unansweredFlags READ unansweredFlags NOTIFY folderChanged)
    // The extensions (lower case, no dot) of the files offered; none for a folder choice.
    Q_PROPERTY(QStringList fileExtensions READ fileExtensions WRITE setFileExtensions NOTIFY folderChanged)
    // The children before this index are folders, the rest files.
    Q_PROPERTY(int folderCount READ folderCount NOTIFY folderChanged)
    // Whether a file is selected (a file choice only).
    Q_PROPERTY(bool fileSelected READ fileSelected NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY folderChanged)
    // Whether the folder on screen has not been listed yet, and whether its listing has passed
    // answerLimit without an answer.
    Q_PROPERTY(bool listing READ listing NOTIFY folderChanged)
    Q_PROPERTY(bool notAnswering READ notAnswering NOTIFY folderChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(QString chosenPath READ chosenPath NOTIFY selectedIndexChanged)
    Q_PROPERTY(QUrl chosenUrl READ chosenUrl NOTIFY selectedIndexChanged)
    // Whether the desktop offers its own folder dialog (a platform theme's native one or the portal
    // through it); the chooser then opens that one instead of its own.
    Q_PROPERTY(bool desktopDialogAvailable READ desktopDialogAvailable CONSTANT)

public:
    explicit FolderBrowser(QObject* parent = nullptr);
    ~FolderBrowser() override;

    // How long a listing by a lister put in place (the gallery's) may go without bringing entries
    // before its folder is shown as not answering.
    static constexpr std::chrono::milliseconds answerLimit{2000};

    // What lists a folder: called on the window thread with the folder named, it answers `done`
    // from any thread with the folder it looked at, that folder's sub-folders and files and the
    // links among them whose look has not come back, or never; it may answer again. The gallery puts one that never
    // answers in place of the real one (a listing thread of the kind kept for them); an empty function restores that.
    using Listed = std::function<void(const QString& folder, const QStringList& folders, const QStringList& files,
                                      const QStringList& unanswered)>;
    using Lister = std::function<void(const QString& path, Listed done)>;
    static void setLister(Lister lister);

    QString folder() const { return m_folder; }
    QStringList children() const { return m_children; }
    QStringList unanswered() const { return m_unanswered; }
    QVariantList unansweredFlags() const;
    QStringList fileExtensions() const { return m_fileExtensions; }
    void setFileExtensions(const QStringList& extensions);
    int folderCount() const { return m_folderCount; }
    bool fileSelected() const { return m_selectedIndex >= m_folderCount; }
    bool canGoUp() const;
    bool listing() const { return m_state == State::listing; }
    bool notAnswering() const { return m_state == State::notAnswering; }
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    QString chosenPath() const;
    QUrl chosenUrl() const { return QUrl::fromLocalFile(chosenPath()); }
    static bool desktopDialogAvailable();

    // Shows `path` (the home folder when it is not a readable folder), nothing selected; its entries
    // follow once listed.
    Q_INVOKABLE void show(const QString& path);
    Q_INVOKABLE void showUrl(const QUrl& folder) { show(folder.isLocalFile() ? folder.toLocalFile() : QString()); }
    Q_INVOKABLE void enter(int index);
    Q_INVOKABLE void goUp();

signals:
    void folderChanged();
    void selectedIndexChanged();

private:
    enum class State { listing, listed, notAnswering };
    void listed(quint64 request, const QString& folder, QStringList folders, QStringList files,
                const QStringList& unanswered);
    void giveUp();
    struct Watch;
    void lookAtShares();
    static void lookAtShare(const std::shared_ptr<Watch>& watch);

    std::shared_ptr<ThreadRelay> m_relay;
    QTimer m_answerTimer;
    QTimer m_lookTimer;
    // The listings under way, also of folders left since (one given up would refuse the next on
    // its share): what each waits on and how it moves, shared with its thread.
    std::vector<std::shared_ptr<Watch>> m_watches;
    quint64 m_request = 0;
    State m_state = State::listed;
    QString m_folder;
    QStringList m_children;
    QStringList m_unanswered;
    QStringList m_fileExtensions;
    int m_folderCount = 0;
    int m_selectedIndex = -1;
};

} // namespace roror
