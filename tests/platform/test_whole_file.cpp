/*
 * Tests a file that is written under a temporary name and gets its final name only once complete.
 * Construction creates the temporary file beside the target, writes append to it, and placing it
 * renames it only if the name is free. A refused placement can be retried with another name, and
 * destruction without placement removes the temporary file. Tests therefore inspect both the
 * return values and the folder's full listing.
 */
#include "core/Error.h"
#include "formats/WholeFile.h"
#include "support/FolderFiles.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using testsupport::contentOf;
using testsupport::putFile;

class WholeFileTest : public testsupport::FolderTest {
protected:
    // Every entry of the folder, hidden ones included.
    QStringList entries() const
    {
        // The temporary name starts with a dot, so without the Hidden flag a leftover would escape
        // these checks on Unix.
        return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

TEST_F(WholeFileTest, NothingHasTheFinalNameUntilTheFileIsPlaced)
{
    const QString path = pathOf(QStringLiteral("REMESSA.txt"));
    platform::WholeFile file(path);
    const QFileInfo temporary(file.temporaryPath());
    // The temporary file must share the target's folder, which keeps placement within one file
    // system.
    EXPECT_EQ(temporary.absolutePath(), QFileInfo(path).absolutePath());
    EXPECT_TRUE(temporary.fileName().startsWith(QStringLiteral(".REMESSA.txt.tmp-"))) << temporary.fileName().toStdString();

    file.write("linha 1\r\n");
    file.write("linha 2\r\n");
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(file.path().isEmpty());

    ASSERT_TRUE(file.placeAt(path));
    EXPECT_EQ(file.path(), path);
    EXPECT_EQ(contentOf(path), QByteArray("linha 1\r\nlinha 2\r\n"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("REMESSA.txt")});
}

TEST_F(WholeFileTest, ExistingFileIsNeverReplacedAndTheFileWaitsForAnotherName)
{
    const QString taken = pathOf(QStringLiteral("REMESSA.txt"));
    putFile(taken, "primeiro");
    {
        platform::WholeFile file(taken);
        file.write("segundo");
        // A taken name gives false, not an exception, and the written content stays available for
        // the next attempt.
        EXPECT_FALSE(file.placeAt(taken));
        EXPECT_EQ(contentOf(taken), QByteArray("primeiro"));
        ASSERT_TRUE(file.placeAt(pathOf(QStringLiteral("REMESSA_1.txt"))));
    }
    EXPECT_EQ(contentOf(pathOf(QStringLiteral("REMESSA_1.txt"))), QByteArray("segundo"));
    EXPECT_EQ(entries(), QStringList({QStringLiteral("REMESSA.txt"), QStringLiteral("REMESSA_1.txt")}));
}

TEST_F(WholeFileTest, FileDroppedBeforeItIsPlacedLeavesNothing)
{
    {
        platform::WholeFile file(pathOf(QStringLiteral("REMESSA.txt")));
        // The scope ends without a placement, so the destructor alone must clear away the 100000
        // bytes written.
        file.write(QByteArray(100000, 'x'));
        EXPECT_TRUE(QFileInfo::exists(file.temporaryPath()));
    }
    EXPECT_EQ(entries(), QStringList());
}

TEST_F(WholeFileTest, PlacedFileHasThePermissionsOfAnyNewFile)
{
    const QString plain = pathOf(QStringLiteral("comum.txt"));
    // An ordinary file made in the same folder serves as the reference, so the test does not
    // depend on the umask of the machine.
    putFile(plain, "x");
    const QString path = pathOf(QStringLiteral("REMESSA.txt"));
    platform::WholeFile file(path);
    ASSERT_TRUE(file.placeAt(path));
    EXPECT_EQ(QFileInfo(path).permissions(), QFileInfo(plain).permissions());
}

TEST_F(WholeFileTest, MissingFolderIsReportedWithTheFinalPath)
{
    const QString path = pathOf(QStringLiteral("falta/REMESSA.txt"));
    try {
        // The folder is first touched in the constructor, so the error must come from there and
        // name the final path, not the temporary one.
        platform::WholeFile file(path);
        FAIL() << "a file was created in a missing folder";
    } catch (const norva::Error& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Não foi possível criar o arquivo %1: ").arg(path)))
            << error.message().toStdString();
    }
}

} // namespace
