#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace platform {

// Text in the ANSI code page the outside systems read: one byte per character, and every
// character the code page cannot hold becomes '?'.
QByteArray toWindows1252(const QString& text);
QString fromWindows1252(const QByteArray& bytes);

// A text file written in windows-1252. Closes itself on destruction (errors then are lost:
// call close() to see them).
class AnsiFileWriter {
public:
    enum class Flush { Buffered, EveryWrite };
    enum class Existing { Overwrite, Refuse };

    explicit AnsiFileWriter(const QString& path, Flush flush = Flush::Buffered,
                            Existing existing = Existing::Overwrite);
    ~AnsiFileWriter();
    AnsiFileWriter(const AnsiFileWriter&) = delete;
    AnsiFileWriter& operator=(const AnsiFileWriter&) = delete;

    void write(const QString& text);
    void close();

    QString path() const { return m_file.fileName(); }
    bool isOpen() const { return m_file.isOpen(); }

private:
    [[noreturn]] void fail(const QString& reason);

    QFile m_file;
    Flush m_flush;
};

} // namespace platform
