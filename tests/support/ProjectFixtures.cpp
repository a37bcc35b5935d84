/*
 * Builds git repositories for tests that check that scanning a project runs none of a repository's
 * own commands. Each hostile repository points a config key, hook, filter, alias or include at a
 * shell command. That command touches a MARK-<case> file in the home, so markersLeft() lists
 * whatever did run. loggingGit() puts a git wrapper outside the home that logs each call's folder
 * and arguments, and gitRuns() reduces that log to "<folder below root> <subcommand>" lines.
 * fixtureGit() runs the real git for building these fixtures, and the hostile config is written
 * only through `git config --file`, which runs none of it.
 */
#include "tests/support/ProjectFixtures.h"

#include "platform/ToolRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <gtest/gtest.h>

namespace roror::test {

namespace {

const QString kGit = QStringLiteral("/usr/bin/git");

// A shell command that leaves the marker of `what` in the home.
QString touching(const TestEnv& env, const QString& what)
{
    // The home is quoted in single quotes so spaces in it stay part of one argument; the marker's
    // name tells which case ran.
    return QStringLiteral("touch '%1/MARK-%2'").arg(env.home(), what);
}

void setConfig(const QString& file, const QString& key, const QString& value)
{
    // `git config --file` writes to the named file only, and is run from the file's own folder.
    fixtureGit(QFileInfo(file).path(), {QStringLiteral("config"), QStringLiteral("--file"), file, key, value});
}

void executable(const TestEnv& env, const QString& path, const QString& what)
{
    env.writeFile(path, "#!/bin/sh\n" + touching(env, what).toUtf8() + "\n");
    // Owner read, write and execute only; git runs a hook only when it is executable.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The project every hostile repository holds: a tracked manifest and source, an ignored build.
void writeProject(const TestEnv& env, const QString& folder)
{
    env.writeFile(folder + QStringLiteral("/package.json"), "{}");
    env.writeFile(folder + QStringLiteral("/src/index.js"), "x");
    env.writeFile(folder + QStringLiteral("/.gitignore"), "dist/\n");
}

void initRepository(const TestEnv& env, const QString& folder)
{
    writeProject(env, folder);
    fixtureGit(folder, {QStringLiteral("init"), QStringLiteral("-q")});
    fixtureGit(folder, {QStringLiteral("add"), QStringLiteral("-A")});
}

} // namespace

void fixtureGit(const QString& folder, const QStringList& arguments)
{
    ToolRunOptions options;
    options.workingDirectory = folder;
    options.timeoutMs = 30000;
    // A name and email passed with -c let commits succeed with no identity configured for the
    // user.
    const QStringList author = {QStringLiteral("-c"), QStringLiteral("user.name=Fixture"), QStringLiteral("-c"),
                                QStringLiteral("user.email=fixture@example.invalid")};
    const ToolRunResult run = runTool(kGit, author + arguments, options);
    // ASSERT_TRUE here returns only from this helper, so the calling fixture code carries on, with
    // the failure recorded.
    ASSERT_TRUE(run.succeeded()) << "git " << arguments.join(' ').toStdString() << ": "
                                 << run.standardError.toStdString();
}

QString loggingGit(const TestEnv& env)
{
    const QString calls = env.outside() + QStringLiteral("/git-calls");
    // The wrapper appends "<physical cwd> <args>" to git-calls and then execs the real git with
    // the same arguments, so git behaves exactly as it would without the wrapper.
    const QString wrapper = env.writeFile(env.outside() + QStringLiteral("/bin/git"),
                                          "#!/bin/sh\necho \"$(pwd -P) $*\" >> '" + QFile::encodeName(calls)
                                              + "'\nexec /usr/bin/git \"$@\"\n");
    QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return wrapper;
}

QStringList gitRuns(const TestEnv& env, const QString& root)
{
    QFile log(env.outside() + QStringLiteral("/git-calls"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList runs = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // root must be the physical path that `pwd -P` prints, because root.size() + 1 characters are
    // cut from the front of each logged folder.
    for (QString& run : runs) {
        // The folder, then the git command past the options that come before it.
        const QStringList words = run.split(QLatin1Char(' '));
        qsizetype command = 1;
        while (command < words.size() && words.at(command).startsWith(QLatin1Char('-')))
            command += words.at(command) == QLatin1String("-c") ? 2 : 1;
        run = words.first().mid(root.size() + 1) + QLatin1Char(' ') + words.value(command);
    }
    // Sorting gives a stable order to compare against, whatever order the calls happened in.
    runs.sort();
    return runs;
}

QByteArray growingVersion4Index(int entries)
{
    const auto be32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    // A version 4 index header: the "DIRC" signature, then version 4, then the entry count, each
    // as a 4-byte big-endian number.
    QByteArray data = "DIRC" + be32(4) + be32(static_cast<quint32>(entries));
    for (int i = 1; i <= entries; ++i) {
        QByteArray entry(40 + 20, '\0'); // stat fields and object name
        // The low 12 bits of the flags hold the path length, capped at 0xfff; entry i's path is i
        // bytes long, so the two agree until the cap.
        const quint16 flags = static_cast<quint16>(std::min(i, 0xfff));
        entry.append(static_cast<char>(flags >> 8)).append(static_cast<char>(flags & 0xff));
        entry.append('\0');                                         // strip nothing of the previous path
        // Each path keeps all of the previous path and adds one letter, so for three entries the
        // paths are "b", "bc" and "bcd".
        entry.append(static_cast<char>('a' + i % 26)).append('\0'); // and add one byte
        data.append(entry);
    }
    // Example: 2 entries give a 12-byte header, two 65-byte entries and 20 trailing zero bytes,
    // 162 bytes in all.
    return data + QByteArray(20, '\0');
}

QStringList writeHostileRepositories(const TestEnv& env, const QString& root)
{
    const QStringList hookNames = {
        QStringLiteral("pre-commit"),        QStringLiteral("post-checkout"),
        QStringLiteral("post-index-change"), QStringLiteral("reference-transaction"),
        QStringLiteral("post-merge"),        QStringLiteral("pre-auto-gc"),
        QStringLiteral("post-rewrite"),      QStringLiteral("fsmonitor-watchman"),
        QStringLiteral("push-to-checkout"),
    };
    // Each case names a repository folder and the config keys written into its .git/config; "%2"
    // in a key stands for the repository's own path.
    const struct Case {
        QString name;
        QList<std::pair<QString, QString>> config; // "%1" in a value stands for the marker command
    } cases[] = {
        {QStringLiteral("fsmonitor"), {{"core.fsmonitor", "%1; echo"}}},
        {QStringLiteral("hooks"), {{"core.hooksPath", ".git/evil-hooks"}}},
        {QStringLiteral("filters"),
         {{"filter.evil.clean", "%1"},
          {"filter.evil.smudge", "%1"},
          {"filter.evil.process", "%1"},
          {"filter.evil.required", "true"},
          {"diff.evil.textconv", "%1"},
          {"diff.external", "%1"}}},
        {QStringLiteral("transport"),
         {{"remote.origin.url", "ssh://example.invalid/repo.git"},
          {"core.sshCommand", "%1"},
          {"core.gitProxy", "%1"},
          {"credential.helper", "!%1"},
          {"core.askPass", "%1"},
          {"gpg.program", "%1"},
          {"core.alternateRefsCommand", "%1"},
          {"uploadpack.packObjectsHook", "%1"}}},
        {QStringLiteral("pager"),
         {{"core.pager", "%1"},
          {"pager.check-ignore", "%1"},
          {"pager.ls-files", "%1"},
          {"core.editor", "%1"},
          {"sequence.editor", "%1"}}},
        {QStringLiteral("alias"), {{"alias.check-ignore", "!%1"}, {"alias.ls-files", "!%1"}}},
        {QStringLiteral("include"), {{"include.path", "../included.gitconfig"}}},
        {QStringLiteral("includeIf"), {{"includeIf.gitdir:%2/.path", "../included.gitconfig"}}},
        {QStringLiteral("worktreeConfig"),
         {{"core.repositoryformatversion", "1"}, {"extensions.worktreeConfig", "true"}}},
    };
    QStringList found;
    for (const Case& c : cases) {
        const QString repo = root + QLatin1Char('/') + c.name;
        initRepository(env, repo);
        // A split index makes git read a shared index file besides .git/index.
        fixtureGit(repo, {QStringLiteral("update-index"), QStringLiteral("--split-index")});
        env.writeFile(repo + QStringLiteral("/dist/app.js"), "x");
        // dist/ is ignored by the .gitignore from writeProject, so each "<case>/dist" is what a
        // scan should find as ignored.
        found.append(c.name + QStringLiteral("/dist"));
        // Taken in only now, so building the fixture ran none of it.
        for (const auto& [key, value] : c.config)
            setConfig(repo + QStringLiteral("/.git/config"), QString(key).replace(QStringLiteral("%2"), repo),
                      QString(value).replace(QStringLiteral("%1"), touching(env, c.name)));
        // The included file and config.worktree take effect only in the cases that pull them in
        // through include, includeIf or extensions.worktreeConfig.
        setConfig(repo + QStringLiteral("/included.gitconfig"), QStringLiteral("core.fsmonitor"),
                  touching(env, c.name) + QStringLiteral("; echo"));
        setConfig(repo + QStringLiteral("/.git/config.worktree"), QStringLiteral("core.fsmonitor"),
                  touching(env, c.name) + QStringLiteral("; echo"));
        // This assigns every path to the evil filter and diff drivers that the filters case
        // defines.
        env.writeFile(repo + QStringLiteral("/.gitattributes"), "* filter=evil diff=evil\n");
        for (const QString& hook : hookNames) {
            // Hooks are written to both the default folder and the hooksPath folder of the hooks
            // case, in every repository.
            executable(env, repo + QStringLiteral("/.git/hooks/") + hook, c.name);
            executable(env, repo + QStringLiteral("/.git/evil-hooks/") + hook, c.name);
        }
    }

    // A linked work tree whose repository (elsewhere) names a command.
    const QString main = env.outside() + QStringLiteral("/main-of-linked");
    initRepository(env, main);
    // worktree add needs a commit on the branch to check out.
    fixtureGit(main, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("first")});
    const QString linked = root + QStringLiteral("/linked");
    fixtureGit(main, {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), linked});
    // The linked work tree's config lives in main, outside root, so a command there runs only if
    // git follows the work tree's link back to main.
    fixtureGit(linked, {QStringLiteral("update-index"), QStringLiteral("--split-index")});
    env.writeFile(linked + QStringLiteral("/dist/app.js"), "x");
    found.append(QStringLiteral("linked/dist"));
    setConfig(main + QStringLiteral("/.git/config"), QStringLiteral("core.fsmonitor"),
              touching(env, QStringLiteral("linked")) + QStringLiteral("; echo"));

    // Last, the user's own configuration: every git run from here on would obey it.
    setConfig(env.home() + QStringLiteral("/.gitconfig"), QStringLiteral("core.fsmonitor"),
              touching(env, QStringLiteral("global")) + QStringLiteral("; echo"));
    // Nine cases plus linked make ten entries, sorted to compare against what a scan reports.
    found.sort();
    return found;
}

QStringList markersLeft(const TestEnv& env)
{
    // Hidden files are included, so a marker whose name starts with a dot is not missed.
    return QDir(env.home()).entryList({QStringLiteral("MARK-*")}, QDir::Files | QDir::Hidden);
}

void writeWorkTreeWithLinkedRepository(const TestEnv& env, const QString& workTree)
{
    initRepository(env, workTree);
    env.writeFile(workTree + QStringLiteral("/go.mod"), "module example.invalid/svc\n");
    env.writeFile(workTree + QStringLiteral("/vendor/modules.txt"), "# github.com/pkg/errors v0.9.1\n");
    env.writeFile(workTree + QStringLiteral("/vendor/github.com/pkg/errors/errors.go"), "package errors\n");
    // The Go module files are added to the index, while dist/app.js, written after this and
    // ignored, stays untracked.
    fixtureGit(workTree, {QStringLiteral("add"), QStringLiteral("-A")});
    env.writeFile(workTree + QStringLiteral("/dist/app.js"), "x");
    // Example: workTree "/h/svc" moves its repository to "/h/.repositories/svc" and leaves .git as
    // a symbolic link to it.
    const QString store
        = QFileInfo(workTree).path() + QStringLiteral("/.repositories/") + QFileInfo(workTree).fileName();
    QDir().mkpath(QFileInfo(store).path());
    ASSERT_TRUE(QDir().rename(workTree + QStringLiteral("/.git"), store));
    ASSERT_TRUE(QFile::link(store, workTree + QStringLiteral("/.git")));
}

} // namespace roror::test
