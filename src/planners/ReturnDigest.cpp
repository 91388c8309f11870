/*
 * Recognises a return file imported before by the hash of its bytes, so a renamed copy still
 * matches and a one-byte change does not. A path is hashed, the digest is looked up among the
 * company's register rows, and a match supplies the date and number for the warning texts.
 * storeDigest fills the column that later lookups search. An empty digest stands for a file that
 * could not be hashed and never matches.
 */
#include "planners/ReturnDigest.h"

#include "db/Query.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace return_digest {

namespace {

// Far beyond any return file; what is larger is refused by the import itself.
constexpr qint64 kLargestDigested = 64LL * 1024 * 1024;

} // namespace

// Must keep the same algorithm and hex form as digestOfFile, or digests from the two would not
// compare equal.
QString digestOf(const QByteArray& contents)
{
    return QString::fromLatin1(QCryptographicHash::hash(contents, QCryptographicHash::Sha256).toHex());
}

QString digestOfFile(const QString& path)
{
    const QFileInfo info(path);
    // Checked before opening, so a folder or an oversized file is not read at all.
    if (path.trimmed().isEmpty() || !info.isFile() || info.size() > kLargestDigested)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read that fails midway would leave the hash of only part of the file, so it counts as
    // unreadable.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

std::optional<PreviousImport> findImport(db::Session& session, qint64 company, const QString& digest)
{
    // Without a digest there is nothing to compare, so the database is not asked.
    if (digest.isEmpty())
        return std::nullopt;
    db::Query query(session, QStringLiteral("SELECT ID_RETORNO_ROTEIRIZADOR, DATA_IMPORTACAO\n"
                                            "  FROM NORVA_VEN.RETORNO_ROTEIRIZADOR\n"
                                            " WHERE ARQUIVO_DIGEST = :ARQUIVO_DIGEST\n"
                                            "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                                            " ORDER BY DATA_IMPORTACAO, ID_RETORNO_ROTEIRIZADOR\n"
                                            " LIMIT 1"));
    query.bind(QStringLiteral("ARQUIVO_DIGEST"), digest);
    query.bind(QStringLiteral("CODIGO_EMPRESA"), company);
    query.open();
    if (query.isEmpty())
        return std::nullopt;
    return PreviousImport{query.value(0, 0).toInt(), query.value(0, 1).toDateTime()};
}

std::optional<PreviousImport> findImportOfFile(db::Session& session, qint64 company, const QString& path)
{
    return findImport(session, company, digestOfFile(path));
}

QString notice(const PreviousImport& previous)
{
    return QStringLiteral("Este arquivo já foi importado em %1 (retorno %2).")
        .arg(previous.dataImportacao.date().toString(QStringLiteral("dd/MM/yyyy")))
        .arg(previous.idRetorno);
}

QString question(const PreviousImport& previous) { return notice(previous) + QStringLiteral(" Importar novamente?"); }

// The register row must already exist, since this is an update. It opens no transaction of its
// own. The id arrives as a double and is bound as a whole number.
void storeDigest(db::Session& session, double idRetorno, const QString& digest)
{
    db::Query update(session, QStringLiteral("UPDATE NORVA_VEN.RETORNO_ROTEIRIZADOR\n"
                                             "   SET ARQUIVO_DIGEST = :ARQUIVO_DIGEST\n"
                                             " WHERE ID_RETORNO_ROTEIRIZADOR = :ID_RETORNO_ROTEIRIZADOR"));
    update.bind(QStringLiteral("ARQUIVO_DIGEST"), digest);
    update.bind(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), qint64(idRetorno));
    update.execute();
}

} // namespace return_digest
