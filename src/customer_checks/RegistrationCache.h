#pragma once

#include <QString>

namespace db {
class Session;
}

// The one-day store of registration answers in NORVA.CACHE_CADASTRO. Ages are measured with the
// server's clock.
class RegistrationCache {
public:
    // Longest answer the table holds.
    static constexpr int MaximumAnswerLength = 4000;

    explicit RegistrationCache(db::Session& session) : m_session(session) {}

    // The newest answer written less than a day ago that decides the registration; empty when none.
    QString usableAnswer(const QString& cnpj, const QString& uf);

    // Whether an answer may be kept: short enough for the table and deciding the registration. A refusal
    // or an unavailable service is not kept, so the next query asks again.
    static bool storable(const QString& answer);

    // Replaces the document's answer and drops rows older than the start of the day before yesterday.
    void store(const QString& cnpj, const QString& uf, const QString& answer);

private:
    db::Session& m_session;
};
