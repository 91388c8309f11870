/*
 * Supplies what the layout writers share: field formatting, file naming, buffered output, progress
 * and error handling. RemittanceFile picks a free name, opens the file, gathers text in m_buffer
 * and passes it to the writer in large pieces. A writer has to call close() to learn of a failed
 * final write, because the destructor swallows errors. writeRemittance wraps a whole run and turns
 * a failure into a message and an empty path, which callers such as OrderDispatch take as the sign
 * to register nothing.
 */
#include "routing_export/RemittanceFiles.h"

#include "db/Query.h"
#include "db/SharedRoutines.h"
#include "core/Dialogs.h"
#include "core/Error.h"
#include "core/Progress.h"
#include "formats/TextEncoding.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr qsizetype kBufferedCharacters = 64 * 1024;
constexpr int kRefreshRows = 100;
constexpr qint64 kRefreshMilliseconds = 50;

// The host's Trim: blanks and control characters at both ends.
QString trimmedField(const QString& text)
{
    // The limit 0x20 also drops control characters that QString::trimmed would keep, and keeps a
    // no-break space that it would drop. Text made of blanks alone ends with first equal to last
    // and yields an empty string.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

struct Replacement {
    char16_t from;
    char16_t to;
};

// In this order, as the planners' own list has it; letters not listed (ê, for one) stay.
constexpr Replacement kAccents[] = {
    {u'á', u'a'}, {u'à', u'a'}, {u'ã', u'a'}, {u'â', u'a'}, {u'ä', u'a'}, {u'Á', u'A'}, {u'À', u'A'},
    {u'Ã', u'A'}, {u'Â', u'A'}, {u'Ä', u'A'}, {u'é', u'e'}, {u'è', u'e'}, {u'É', u'E'}, {u'È', u'E'},
    {u'í', u'i'}, {u'ì', u'i'}, {u'Í', u'I'}, {u'Ì', u'I'}, {u'ó', u'o'}, {u'ò', u'o'}, {u'ö', u'o'},
    {u'õ', u'o'}, {u'ô', u'o'}, {u'Ó', u'O'}, {u'Ò', u'O'}, {u'Ö', u'O'}, {u'Õ', u'O'}, {u'Ô', u'O'},
    {u'ú', u'u'}, {u'ù', u'u'}, {u'ü', u'u'}, {u'Ú', u'U'}, {u'Ù', u'U'}, {u'Ü', u'U'}, {u'ç', u'c'},
    {u'Ç', u'C'}, {u'ñ', u'n'}, {u'Ñ', u'N'},
};

constexpr char16_t kRemoved[] = {
    0x003C, 0x003E, 0x0021, 0x0040, 0x0023, 0x0024, 0x0025, 0x00A8, 0x0026, 0x002A, 0x0028, 0x0029,
    0x005F, 0x002B, 0x003D, 0x007B, 0x007D, 0x005B, 0x005D, 0x003F, 0x003B, 0x003A, 0x002C, 0x007C,
    0x0022, 0x007E, 0x005E, 0x00B4, 0x0060, 0x00E6, 0x00C6, 0x00F8, 0x00A3, 0x00D8, 0x0192, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00BD, 0x00BC, 0x00DF, 0x00B5, 0x00FE, 0x00FD, 0x00DD,
};
// Guards the hand-typed list against a lost or doubled entry that changes its length.
static_assert(std::size(kRemoved) == 46);
// NormalizarTexto tests a single code beyond Latin-1, kRemovedBeyondLatin1. Another such entry
// would be skipped by the table without notice, so this assertion makes the build fail first.
static_assert(std::count_if(std::begin(kRemoved), std::end(kRemoved), [](char16_t c) { return c >= 0x100; }) == 1);

// The two lists above as one lookup for the Latin-1 range, where every listed character but one lies:
// names and addresses of whole files go through them character by character.
struct Latin1Normalization {
    char16_t to[0x100];
    bool removed[0x100];
};

const Latin1Normalization& latin1Normalization()
{
    // Built once on first use; C++ guarantees that this initialisation happens once even if
    // several threads arrive together.
    static const Latin1Normalization table = [] {
        Latin1Normalization built{};
        for (char16_t c = 0; c < 0x100; ++c)
            built.to[c] = c;
        // The first entry for a letter wins, as in the ordered replacement.
        for (auto it = std::rbegin(kAccents); it != std::rend(kAccents); ++it)
            built.to[it->from] = it->to;
        for (char16_t removed : kRemoved)
            if (removed < 0x100)
                built.removed[removed] = true;
        return built;
    }();
    return table;
}

constexpr char16_t kRemovedBeyondLatin1 = 0x0192;

} // namespace

QString FormatarCampo(const QString& text, char kind, int width, bool cut)
{
    // Trimming comes before measuring: "  42 " as kind 'N' with width 5 becomes "42" and then
    // "00042". Empty text becomes all zeros or all blanks.
    QString field = trimmedField(text);
    if (field.size() < width) {
        if (kind == 'N')
            field.prepend(QString(width - field.size(), u'0'));
        else
            field.append(QString(width - field.size(), u' '));
    }
    // Cutting keeps the left part, so "123456" at width 4 gives "1234"; without cut the longer
    // text passes whole and widens the line.
    if (cut && field.size() > width)
        field.truncate(width);
    return field;
}

QString NormalizarTexto(const QString& text, bool removeSpecial)
{
    // Each replacement runs over the whole text in turn; a replaced letter is plain ASCII and never
    // removed, so replacing character by character through the ordered table gives the same text.
    const Latin1Normalization& table = latin1Normalization();
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x100) {
            const char16_t replaced = table.to[unit];
            // The removal test looks at the replaced character, so an accented letter is judged as
            // its plain letter and stays in the text.
            if (!(removeSpecial && table.removed[replaced]))
                result.append(QChar(replaced));
        } else if (!(removeSpecial && unit == kRemovedBeyondLatin1)) {
            result.append(c);
        }
    }
    return result;
}

QString textoCampo(const db::Value& value)
{
    if (value.kind() == db::Value::Kind::Number) {
        const double number = value.toDouble();
        // Below 1e15 a double holds whole numbers exactly and the cast to qint64 cannot overflow.
        // So 12.0 gives "12", while 12.5, infinities and larger numbers fall through to the
        // value's own text.
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
    }
    return value.toString();
}

QString alinharDireita(const QString& text, int width)
{
    // The last argument cuts text that is too long, and it keeps the left part even here: "1234"
    // at width 3 gives "123".
    return text.rightJustified(width, u' ', true);
}

QString alinharEsquerda(const QString& text, int width)
{
    return text.leftJustified(width, u' ', true);
}

void criarPastaExportacao(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        throw norva::Error(QStringLiteral("A pasta de exportação não foi informada."));
    const QFileInfo info(folder);
    if (info.isDir())
        return;
    // A file that already bears the folder's name is refused before mkpath is tried.
    if (info.exists() || !QDir().mkpath(folder))
        throw norva::Error(QStringLiteral("Não foi possível criar a pasta %1.").arg(folder));
}

QString caminhoNaPasta(const QString& folder, const QString& name)
{
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + name;
    return folder + QDir::separator() + name;
}

QString RemittanceFile::nomeLivre(db::Session& session, const QString& folder, const QString& baseName)
{
    // Runs until a name is free: the plain name first, then "_1", "_2" and so on. Nothing is
    // reserved here, so the result holds only until another file takes it.
    for (int counter = 0;; ++counter) {
        // The server date is read for every candidate, as a dispatch may run across midnight.
        const QString date = DataHoraServidor(session).date().toString(QStringLiteral("dd-MM-yyyy"));
        const QString suffix = counter == 0 ? QString() : QStringLiteral("_%1").arg(counter);
        const QString path = caminhoNaPasta(folder, QStringLiteral("%1-%2%3.txt").arg(baseName, date, suffix));
        if (!QFileInfo::exists(path))
            return path;
    }
}

namespace {

// The free name in the folder, which is created first when missing.
QString caminhoLivre(db::Session& session, const QString& folder, const QString& baseName)
{
    // The folder has to exist before the file is opened, since opening a file does not create its
    // parents.
    criarPastaExportacao(folder);
    return RemittanceFile::nomeLivre(session, folder, baseName);
}

} // namespace

RemittanceFile::RemittanceFile(db::Session& session, const QString& folder, const QString& baseName)
    : RemittanceFile(caminhoLivre(session, folder, baseName))
{
}

// The name was found free a moment earlier, so Refuse covers a file that appears between that test
// and this opening.
RemittanceFile::RemittanceFile(const QString& path)
    : m_path(path),
      m_writer(std::make_unique<platform::AnsiFileWriter>(path, platform::AnsiFileWriter::Flush::Buffered,
                                                          platform::AnsiFileWriter::Existing::Refuse))
{
}

RemittanceFile::~RemittanceFile()
{
    // Lines written before a failure stay in the file.
    try {
        // Does nothing after a successful close(). Otherwise the rest of the buffer is written
        // out, and errors are dropped because a destructor must not throw during unwinding.
        if (m_writer && m_writer->isOpen()) {
            flushBuffer();
            m_writer->close();
        }
    } catch (...) {
    }
}

void RemittanceFile::endLine()
{
    m_buffer += QStringLiteral("\r\n");
    // The size is tested at line ends alone, so write() stays cheap and each piece handed over
    // here ends with a complete line.
    if (m_buffer.size() >= kBufferedCharacters)
        flushBuffer();
}

void RemittanceFile::flushBuffer()
{
    if (m_buffer.isEmpty())
        return;
    // The buffer is emptied before the write. If the write throws, the destructor finds nothing
    // pending and does not send the same text twice.
    const QString pending = std::exchange(m_buffer, QString());
    m_writer->write(pending);
}

void RemittanceFile::close()
{
    flushBuffer();
    m_writer->close();
}

RemittanceProgress::RemittanceProgress(platform::Progress& progress, int rows, const QString& path)
    : m_progress(progress)
{
    m_progress.setLabel(QStringLiteral("..."));
    m_progress.setMaximum(rows);
    // Paints the "..." label at once; the real label and position set below wait for the next
    // refresh.
    m_progress.refresh();
    m_progress.setLabel(QStringLiteral("Gerando arquivo %1...").arg(path));
    m_progress.setPosition(0);
    m_sinceRefresh.start();
}

RemittanceProgress::RemittanceProgress(platform::Progress& progress) : m_progress(progress)
{
    m_sinceRefresh.start();
}

void RemittanceProgress::rowWritten(int written)
{
    // Skips the repaint only while both limits hold. Fast rows repaint at 100, 200 and so on,
    // whereas rows taking 60 ms each repaint every time.
    if (written - m_lastRefreshRow < kRefreshRows && m_sinceRefresh.elapsed() < kRefreshMilliseconds)
        return;
    m_progress.setPosition(written);
    m_progress.refresh();
    m_lastRefreshRow = written;
    m_sinceRefresh.restart();
}

void RemittanceProgress::finished(int written)
{
    // Bypasses the limits of rowWritten: after 250 fast rows the last repaint was at 200, and the
    // panel would stop there.
    m_progress.setPosition(written);
    m_progress.refresh();
}

QString writeRemittance(const RemittanceContext& context, const QString& failurePrefix,
                        const std::function<QString()>& body, const std::function<void()>& cleanup)
{
    try {
        return body();
    } catch (const norva::Abort&) {
        // An abort has shown its message already, so it goes on to the caller after the cleanup
        // without a second box.
        cleanup();
        throw;
    } catch (const std::exception& failure) {
        // Cleanup runs before the message box, so whatever it frees is not held while the user
        // reads.
        cleanup();
        context.dialogs.error(failurePrefix + norva::messageOf(failure));
        return {};
    }
}

void reopenWithCompany(db::Query& dataset, std::optional<double> company)
{
    dataset.close();
    // Without a company nothing is bound, which suits statements that have no such parameter.
    if (company)
        dataset.bind(QStringLiteral("CODIGO_EMPRESA"), *company);
    dataset.open();
}
