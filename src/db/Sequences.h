#pragma once

#include <QList>
#include <QString>

#include <initializer_list>
#include <memory>

namespace db {
class DatabaseError;
class Query;
class Session;
}

// Values of a database sequence; the name may carry a schema and surrounding blanks. Any failure
// to read the sequence is the error "Sequence <name> não existe!" with the trimmed name.
double ProximoSequencial(db::Session& session, const QString& sequenceName);
// count values in one statement, in increasing order; none, without asking, when count is not above 0.
QList<qint64> ProximosSequenciais(db::Session& session, const QString& sequenceName, int count);

// count values of a sequence as a query that may travel with others: open it alone or with openWith,
// then read values(); its failure is told as ProximosSequenciais tells it.
class SequenceDraw {
public:
    // A name that is no identifier is refused here with the sequence's message.
    SequenceDraw(db::Session& session, const QString& sequenceName, int count = 1);
    ~SequenceDraw();
    SequenceDraw(const SequenceDraw&) = delete;
    SequenceDraw& operator=(const SequenceDraw&) = delete;

    db::Query& query() { return *m_query; }
    // Opens the draw on its own.
    void open();
    QList<qint64> values() const;
    // Rethrows the query's failure as the caller hears it: a missing sequence by its message.
    [[noreturn]] void fail(const db::DatabaseError& error) const;

    // Opens the query and the draws in one round trip; a draw's failure is told as fail() tells it.
    static void openWith(db::Query& query, std::initializer_list<SequenceDraw*> draws);

private:
    QString m_missing;
    std::unique_ptr<db::Query> m_query;
};
