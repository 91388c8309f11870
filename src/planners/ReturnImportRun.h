#pragma once

#include "planners/ImportedManifest.h"
#include "planners/InconsistencyList.h"
#include "planners/InconsistencyRecorder.h"
#include "planners/OrderChecks.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace db {
class Session;
class Transaction;
class Value;
}
namespace platform {
class Dialogs;
}
class ReturnRegister;

// What every return import shares, whatever its source: the inconsistency list its window shows, the
// helpers of a run made for its company, the register row, the failure count, the closing messages and
// the way an error abandons a run.
class ReturnImportRun {
public:
    static const QString MensagemSucesso;
    static const QString MensagemInconsistencias;
    static const QString MensagemErro;

    virtual ~ReturnImportRun();
    ReturnImportRun(const ReturnImportRun&) = delete;
    ReturnImportRun& operator=(const ReturnImportRun&) = delete;

    InconsistencyList& inconsistencias() { return m_list; }
    const InconsistencyList& inconsistencias() const { return m_list; }
    int failures() const { return m_failures; }
    // Whether the run's records stay in the register table, whatever its outcome.
    bool storesInconsistencies() const { return m_storesInconsistencies; }
    // Company of the last run.
    double codigoEmpresa() const { return m_codigoEmpresa; }
    // Register row of the last run (0 before its row was inserted); the row is gone when the run was rolled back.
    double registerId() const { return m_idRetorno; }

    // Whether the success box names the manifests the run created, after MensagemSucesso.
    void setNamesManifests(bool names) { m_namesManifests = names; }
    // MensagemSucesso followed by the manifests: number, plate and orders in delivery order.
    static QString successText(const QList<ImportedManifest>& manifests);

protected:
    ReturnImportRun(db::Session& session, platform::Dialogs& dialogs);

    // Starts a run for the company: counts and list emptied, helpers made with where the records go and
    // how plates compare.
    void beginRun(double codigo_empresa, InconsistencyRecorder::Target target, OrderChecks::PlateRule rule);
    // Reads the run's values (fallbackModalidade replaces an empty FRETE_PADRAO) and inserts the register row.
    void insertRegister(const QString& nomeArquivo, const db::Value& fallbackModalidade);

    // Runs the body of a run with the transaction it opens. An error raised in it rolls that transaction
    // back, shows the error box (unless the failing step showed its own message) and gives -1.
    double abandonOnError(const std::function<double(std::optional<db::Transaction>& transaction)>& body);

    void addFailure() { ++m_failures; }
    // The count itself, for steps that add to it in place.
    int& failureCount() { return m_failures; }

    db::Session& session() { return m_session; }
    platform::Dialogs& dialogs() { return m_dialogs; }
    ReturnRegister& registro() { return *m_register; }
    OrderChecks& checks() { return *m_checks; }
    InconsistencyRecorder& recorder() { return *m_recorder; }
    double idRetorno() const { return m_idRetorno; }
    // The success box of the run's register, naming its manifests when asked to.
    QString mensagemSucesso();

private:
    db::Session& m_session;
    platform::Dialogs& m_dialogs;
    InconsistencyList m_list;
    std::unique_ptr<InconsistencyRecorder> m_recorder;
    std::unique_ptr<OrderChecks> m_checks;
    std::unique_ptr<ReturnRegister> m_register;
    double m_codigoEmpresa = 0;
    double m_idRetorno = 0;
    int m_failures = 0;
    bool m_storesInconsistencies = false;
    bool m_namesManifests = false;
};
