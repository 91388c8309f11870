#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace db {
class Session;
class StatementBatch;
}

namespace monitoring {

// The operation word of a call-log row.
enum class OperationKind { Inclusao = 0, Alteracao = 1, Consulta = 2, Exclusao = 3, Patch = 4 };

// "INCLUSÃO", "ALTERAÇÃO", "CONSULTA", "EXCLUSÃO", "PATCH".
QString operationWord(OperationKind kind);
// SITUACAO of a call-log row for an HTTP status (999: refused by the module itself). A failed call
// that got a 2xx answer (a reply without the expected fields) is no concluded integration.
QString situacaoDoStatus(int status, bool failed = false);
// RESOLVE_INTEGRACAO: 0 when the call succeeded (2xx), 1 when it still has to be resolved.
int resolveIntegracao(int status, bool failed = false);
// The situation text followed by a blank and the operation word; the word alone for an empty text.
QString identificador(const QString& situation, OperationKind kind);

// One call of one resource of an API, as the call log keeps it.
struct CallLogEntry {
    QString resourceName;
    OperationKind kind = OperationKind::Inclusao;
    QString situation;
    QString reply;
    QString request;
    QString key;
    int status = 0;
    qint64 idApi = 0;
    bool failed = false;
    // Off for a failure row of a resource whose pointer opens a query window: the window must stay
    // where the last completed run left it.
    bool movesPointer = true;
    // The resource's row when the caller has just read it; 0: looked up by API and name.
    qint64 idRecurso = 0;
    // The row's id when the caller drew it already from norva_mat.sq_integracao_log; 0: drawn here.
    qint64 idLog = 0;
};

// The sequence of the call log's ids.
inline constexpr const char* kCallLogSequence = "norva_mat.sq_integracao_log";

// Writes the call-log row and moves the resource's pointer to the server's time, both or neither;
// false (nothing written) when the API has no resource of that name.
bool GravaLogIntegracao(db::Session& session, const CallLogEntry& entry);
// The same row and pointer move as commands of a larger unit; the entry names its resource row and its id.
void addCallLogRow(db::StatementBatch& batch, const CallLogEntry& entry);

// Characters of an element's own JSON a row keeps at most.
constexpr qsizetype kElementReplyCharacters = 4000;

// The reply text of a row about one element of a reply (an order of a route's items): the element's
// own JSON and "resposta de N bytes", so that rows written per element grow the log with the reply,
// not with the reply times its elements.
QString elementReplyText(const nlohmann::ordered_json& element, qsizetype replyBytes);

// Next value of a database sequence; "Sequence <name> não existe!" when it cannot be read.
qint64 Sequence(db::Session& session, const QString& sequenceName);

// A key (load manifest, order) as the log shows it: its exact digits.
QString keyText(qint64 key);

} // namespace monitoring
