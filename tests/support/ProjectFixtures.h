#pragma once

#include "tests/support/TestEnv.h"

#include <QString>
#include <QStringList>

namespace roror::test {

// Runs /usr/bin/git in `folder` to build a fixture (its own author, no commands of the fixture's
// configuration in force yet); the current test fails when git does.
void fixtureGit(const QString& folder, const QStringList& arguments);

// A git that notes each run (its folder and arguments) before it runs /usr/bin/git.
QString loggingGit(const TestEnv& env);

// The runs loggingGit noted, sorted, each as its folder relative to `root` and the git command.
QStringList gitRuns(const TestEnv& env, const QString& root);

// A version-4 index of `entries` paths in which each path keeps the whole one before it and adds
// one byte: a few megabytes whose names add up to entries² / 2 bytes.
QByteArray growingVersion4Index(int entries);

// Repositories below `root` whose configuration, hooks and attributes each name a command that
// would leave a file "MARK-<case>" in the home: fsmonitor, hooks and a hooks path, filter and diff
// drivers, SSH, proxy, credential and password helpers, pagers and editors, aliases, included and
// per-work-tree configuration, a linked work tree of such a repository, and the user's own global
// configuration. Each holds an ignored "dist" beside its "package.json" and a split index, so a scan
// has to ask git both what is tracked and what is ignored. Returns those folders relative to `root`.
QStringList writeHostileRepositories(const TestEnv& env, const QString& root);

// The marker files that commands named by writeHostileRepositories left in the home.
QStringList markersLeft(const TestEnv& env);

// A work tree at `workTree` whose ".git" is a link to its repository folder kept beside it (as
// dotfiles tools do); the repository tracks "vendor" (a Go module's, with its "modules.txt") and
// ignores "dist" beside "package.json".
void writeWorkTreeWithLinkedRepository(const TestEnv& env, const QString& workTree);

} // namespace roror::test
