/*
 * Registers the velmora link scheme in a temporary set of XDG folders and checks the desktop entry
 * and mimeapps.list it leaves, both by reading them and by asking the desktop's own command line
 * tools. The fixture redirects the environment of this process for the code under test and builds
 * a stricter one for each tool, so the machine's own associations neither change nor answer. The
 * variables must be redirected before a scheme object is used and are put back after each test.
 */
#include "platform/xdg_url_scheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {

namespace {

// A file that cannot be opened reads as empty, so a check that some text is absent also passes for
// a missing file and needs a second check that the file is there.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Temporary XDG folders for one test, the previous values restored afterwards.
class UrlSchemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the first qputenv, or the old values would be lost. The names are literals,
        // so the pointers kept in m_saved stay valid until TearDown.
        for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME" })
            m_saved.emplace_back(name, qgetenv(name));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/config")));
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved) {
            // qgetenv gives an empty value for an unset variable as well, so an empty one is put
            // back as unset.
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    // Runs a program to its end and returns its output and then its errors, trimmed, so an empty
    // result means it was silent on both.
    QString tool(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path() + QStringLiteral("/data"));
        environment.insert(
            QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
        // HOME and the system-wide folders point into the temporary folder too; otherwise an
        // association installed on the machine could answer the query.
        environment.insert(QStringLiteral("HOME"), m_dir.path());
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), m_dir.path() + QStringLiteral("/none"));
        environment.insert(
            QStringLiteral("XDG_CONFIG_DIRS"), m_dir.path() + QStringLiteral("/none"));
        // Without a named desktop the tools take their generic path and give the same answer on
        // every desktop.
        environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        environment.remove(QStringLiteral("DESKTOP_SESSION"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        process.waitForFinished(10000);
        if (exitCode)
            *exitCode = process.exitCode();
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())
            .trimmed();
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

TEST(XdgUrlScheme, ExecQuotingFollowsTheDesktopEntryRules)
{
    struct Case {
        const char* path;
        const char* quoted;
    };
    // Two layers of escaping add up. Inside the quotes a backslash goes before each quote, dollar,
    // backtick and backslash, and the entry's string rules then double every backslash: one in the
    // path becomes two and then four. A percent sign is doubled because a single one starts a
    // field code.
    const Case cases[] = {
        { "/opt/velmora/velmora", R"("/opt/velmora/velmora")" },
        { "/home/a b/velmora", R"("/home/a b/velmora")" },
        { "/x/\"q\"/v", R"("/x/\\"q\\"/v")" },
        { "/x/$HOME/`v`", R"("/x/\\$HOME/\\`v\\`")" },
        { "/x/back\\slash", R"("/x/back\\\\slash")" },
        { "/x/100%/v", R"("/x/100%%/v")" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(XdgUrlScheme::quoteExecArgument(QString::fromUtf8(c.path)),
            QString::fromUtf8(c.quoted));
    }
}

TEST_F(UrlSchemeTest, RegistersForXdgMimeAndPassesValidation)
{
    // The space in the folder name makes the Exec line depend on its quoting.
    XdgUrlScheme scheme(path() + QStringLiteral("/bin dir/velmora"));
    QDir().mkpath(path() + QStringLiteral("/config"));
    QFile list(path() + QStringLiteral("/config/mimeapps.list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // Foreign entries in both groups must survive, while the older handler of this scheme must
    // give way.
    list.write("[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
               "text/html=browser.desktop\nx-scheme-handler/velmora=old.desktop\n");
    // Closing flushes the text, so the registration reads the whole list.
    list.close();

    scheme.registerScheme();
    const QString entry = readText(scheme.desktopFilePath());
    EXPECT_TRUE(entry.contains(QStringLiteral("NoDisplay=true\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("MimeType=x-scheme-handler/velmora;\n")));
    EXPECT_TRUE(entry.contains(scheme.execLine() + QLatin1Char('\n')));
    const QString mimeapps = readText(scheme.mimeAppsPath());
    EXPECT_TRUE(mimeapps.contains(QStringLiteral("text/plain=editor.desktop;")));
    EXPECT_TRUE(mimeapps.contains(QStringLiteral("text/html=browser.desktop")));
    // Exactly one line: the old handler is replaced, not joined by a second.
    EXPECT_EQ(mimeapps.count(QStringLiteral("x-scheme-handler/velmora=")), 1);

    int code = -1;
    // No output together with exit code 0 means that the validator had no warning either.
    EXPECT_EQ(tool(QStringLiteral("desktop-file-validate"), { scheme.desktopFilePath() }, &code),
        QString());
    EXPECT_EQ(code, 0);
    EXPECT_EQ(tool(QStringLiteral("xdg-mime"),
                  { QStringLiteral("query"), QStringLiteral("default"),
                      QStringLiteral("x-scheme-handler/velmora") }),
        QStringLiteral("velmora-url.desktop"));

    scheme.unregisterScheme();
    EXPECT_FALSE(QFile::exists(scheme.desktopFilePath()));
    EXPECT_FALSE(
        readText(scheme.mimeAppsPath()).contains(QStringLiteral("x-scheme-handler/velmora")));
    // Shows that the list still exists with its other entries, so the absence checked above is not
    // that of a deleted file.
    EXPECT_TRUE(
        readText(scheme.mimeAppsPath()).contains(QStringLiteral("text/html=browser.desktop")));
    scheme.unregisterScheme(); // nothing there: no error
}

TEST_F(UrlSchemeTest, RewritesOnlyWhenTheExecutableChanged)
{
    XdgUrlScheme first(path() + QStringLiteral("/a/velmora"));
    first.registerScheme();
    const QDateTime written = QFileInfo(first.desktopFilePath()).lastModified();
    QFile touch(first.desktopFilePath());
    ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
    // Aged by 100 seconds, so that a rewrite would show in the time even where the file system
    // keeps only whole seconds.
    touch.setFileTime(written.addSecs(-100), QFileDevice::FileModificationTime);
    touch.close();
    // Read back instead of computed, since the file system may round the time it was given.
    const QDateTime aged = QFileInfo(first.desktopFilePath()).lastModified();
    first.registerScheme();
    EXPECT_EQ(QFileInfo(first.desktopFilePath()).lastModified(), aged);

    // The second path differs from the first only in case, so a comparison that ignores case would
    // keep the stale Exec line.
    for (const char* moved : { "/b/velmora", "/B/velmora" }) {
        XdgUrlScheme next(path() + QString::fromLatin1(moved));
        next.registerScheme();
        EXPECT_TRUE(readText(next.desktopFilePath()).contains(next.execLine()));
    }
}

} // namespace

} // namespace velmora
