#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace platform {

// A file that appears whole: written under a hidden temporary name in the folder of its final path and
// given that path only once complete, never over an existing file. One that is dropped before it is
// placed leaves nothing behind.
class WholeFile {
public:
    // A new ".<name>.tmp-XXXXXX" beside `path`, whose folder must exist; norva::Error names `path`.
    explicit WholeFile(const QString& path);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    void write(const QByteArray& bytes);
    // Completes the file and gives it `path`, in the same folder, unless a file of that name exists:
    // false then, and the file waits for another name. Other failures throw norva::Error.
    bool placeAt(const QString& path);
    // Completes the file and gives it `path`, replacing in one step a file of that name the user agreed
    // to overwrite: readers see the old file or the new one, never a part of either.
    void replaceAt(const QString& path);

    // Where the file was placed; empty before.
    QString path() const { return m_placed; }
    QString temporaryPath() const { return m_file.fileName(); }

private:
    void complete();
    [[noreturn]] void fail(const QString& reason) const;

    QString m_intended; // the path named in messages
    QFile m_file;
    QString m_placed;
};

} // namespace platform
