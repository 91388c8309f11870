#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace db {
class Session;
}

// The re-import warning: the register keeps the SHA-256 of every imported return file's bytes
// (NORVA_VEN.RETORNO_ROTEIRIZADOR.ARQUIVO_DIGEST), so that importing the same file again can be told
// before it runs. Only file imports (PathFind, Roadnet) keep one: the Visilog answer is no file the
// user picks, its register row stores no copy of it, and its orders already routed are refused by the
// existing-manifest check anyway.
namespace return_digest {

// The import of the same bytes already in the register.
struct PreviousImport {
    qint64 idRetorno = 0;
    QDateTime dataImportacao;
};

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
QString digestOf(const QByteArray& contents);
// The digest of the file at path; empty when it cannot be read (the import then reports why).
QString digestOfFile(const QString& path);

// The earliest import of the company whose file had this digest, if any is still in the register.
std::optional<PreviousImport> findImport(db::Session& session, qint64 company, const QString& digest);
// The same for the file at path (none when the file cannot be read).
std::optional<PreviousImport> findImportOfFile(db::Session& session, qint64 company, const QString& path);

// "Este arquivo já foi importado em DD/MM/AAAA (retorno N)."
QString notice(const PreviousImport& previous);
// The same followed by " Importar novamente?"
QString question(const PreviousImport& previous);

// Writes the digest into the register row.
void storeDigest(db::Session& session, double idRetorno, const QString& digest);

} // namespace return_digest
