#pragma once

#include "route_import/InconsistencyList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace db {
class Session;
}
namespace platform {
class Dialogs;
}
class InconsistencyRecorder;
class OrderChecks;
class ReturnRegister;

// The run every file import shares: key lists, the transaction, the register row, the failure
// count, commit or rollback, the stored file, the delivery-sequence adjustment and the closing
// boxes. A layout supplies the reading of the lines.
class FileImportRun {
public:
    static const QString MensagemSucesso;
    static const QString MensagemInconsistencias;
    static const QString MensagemErro;

    FileImportRun(db::Session& session, platform::Dialogs& dialogs);
    virtual ~FileImportRun();
    FileImportRun(const FileImportRun&) = delete;
    FileImportRun& operator=(const FileImportRun&) = delete;

    // Imports the file at caminho for the company: the register ID when no failure was counted,
    // 0 when failures were counted, -1 when the run was abandoned by an error.
    double run(const QString& caminho, double codigo_empresa);

    InconsistencyList& inconsistencias() { return m_list; }

    // Largest file a run reads; far beyond any real return.
    static constexpr qint64 DefaultMaximumFileBytes = 64LL * 1024 * 1024;
    void setMaximumFileBytes(qint64 bytes) { m_maximumFileBytes = bytes; }
    int failures() const { return m_failures; }

    // Lines of a return file: windows-1252 text split at line feeds, a carriage return before the
    // feed dropped; a feed that ends the file starts no further line.
    static QStringList splitLines(const QByteArray& contents);

protected:
    // Step 8 of the run: reads the lines, begins routes, checks and attaches orders.
    virtual void readLines(const QStringList& lines) = 0;
    // The orders the lines name, as far as they can be read; locked before the lines are read.
    virtual QList<qint64> ordersOf(const QStringList& lines) const = 0;
    // Closing box and result of a run that counted failures (after its rollback).
    virtual double failedRunResult();

    void addFailure() { ++m_failures; }
    // The count itself, for steps that add to it in place.
    int& failureCount() { return m_failures; }

    db::Session& session() { return m_session; }
    platform::Dialogs& dialogs() { return m_dialogs; }
    ReturnRegister& registro() { return *m_register; }
    OrderChecks& checks() { return *m_checks; }
    InconsistencyRecorder& recorder() { return *m_recorder; }
    double idRetorno() const { return m_idRetorno; }
    double codigoEmpresa() const { return m_codigoEmpresa; }

private:
    double importFile(const QString& caminho);

    db::Session& m_session;
    platform::Dialogs& m_dialogs;
    InconsistencyList m_list;
    // Helpers of the current run, made for its company when it starts.
    std::unique_ptr<InconsistencyRecorder> m_recorder;
    std::unique_ptr<OrderChecks> m_checks;
    std::unique_ptr<ReturnRegister> m_register;
    double m_codigoEmpresa = 0;
    double m_idRetorno = 0;
    int m_failures = 0;
    qint64 m_maximumFileBytes = DefaultMaximumFileBytes;
};
