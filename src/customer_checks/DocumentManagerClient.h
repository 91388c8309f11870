#pragma once

#include <QString>
#include <QUrl>
#include <memory>

namespace net {
class HttpClient;
}

// One registration query as the document manager expects it.
struct DocumentManagerRequest {
    QString address;     // scheme, host and port, without a trailing slash
    QString grupo;       // the company's group at the manager
    QString companyCnpj; // the querying company
    QString usuario;
    QString senha;
    QString document;    // the taxpayer asked about
    QString uf;          // the taxpayer's state
};

// Sends the registration query to the document manager and waits for the answer, the windows
// repainting while it is on its way. Its one client keeps the connection for every query it sends.
class DocumentManagerClient {
public:
    static constexpr int DefaultReadTimeout = 12000;
    // Far beyond any registration answer; a larger one is refused rather than read into memory.
    static constexpr qint64 MaximumAnswerBytes = 1024 * 1024;

    DocumentManagerClient();
    ~DocumentManagerClient();
    DocumentManagerClient(const DocumentManagerClient&) = delete;
    DocumentManagerClient& operator=(const DocumentManagerClient&) = delete;

    // Longest wait for the whole answer, in milliseconds.
    void setReadTimeout(int milliseconds) { m_readTimeout = milliseconds; }
    int readTimeout() const { return m_readTimeout; }

    // The answer body; throws norva::Error with the reason when there is none.
    QString get(const DocumentManagerRequest& request);

    // Every value is percent-encoded, so none of them can add or change a parameter.
    static QUrl queryUrl(const DocumentManagerRequest& request);

private:
    int m_readTimeout = DefaultReadTimeout;
    std::unique_ptr<net::HttpClient> m_client;
};
