#include "customer_checks/DocumentManagerClient.h"

#include "core/Error.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

namespace {

const char* const kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

QByteArray basicAuthorization(const QString& user, const QString& password)
{
    return "Basic " + (user + u':' + password).toUtf8().toBase64();
}

// The answer text in the charset the server names, UTF-8 when it names none we know.
QString decodeBody(const QByteArray& body, const QByteArray& contentType)
{
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = contentType.mid(at + 8).trimmed();
        const qsizetype end = charset.indexOf(';');
        if (end >= 0)
            charset.truncate(end);
        charset.replace('"', "");
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

QByteArray encoded(const QString& value) { return QUrl::toPercentEncoding(value); }

} // namespace

DocumentManagerClient::DocumentManagerClient() = default;
DocumentManagerClient::~DocumentManagerClient() = default;

QNetworkAccessManager& DocumentManagerClient::manager()
{
    if (!m_manager)
        m_manager = std::make_unique<QNetworkAccessManager>();
    return *m_manager;
}

QUrl DocumentManagerClient::queryUrl(const DocumentManagerRequest& request)
{
    QUrl url(request.address + QStringLiteral("/ManagerAPIWeb/nfe/conscad"));
    const QByteArray query = "grupo=" + encoded(request.grupo) + "&cnpj=" + encoded(request.companyCnpj)
                           + "&CNPJConsCad=" + encoded(request.document) + "&UF=" + encoded(request.uf);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QString DocumentManagerClient::get(const DocumentManagerRequest& request)
{
    const QUrl url = queryUrl(request);
    if (!url.isValid() || url.host().isEmpty())
        throw norva::Error(QStringLiteral("Endereço inválido do gerenciador de documentos: %1").arg(request.address));

    QNetworkRequest httpRequest(url);
    httpRequest.setRawHeader("encode", "true");
    httpRequest.setRawHeader("cnpj", request.companyCnpj.toUtf8());
    httpRequest.setRawHeader("grupo", request.grupo.toUtf8());
    httpRequest.setRawHeader("Accept", kAccept);
    // Sent with the first request: the manager does not challenge.
    httpRequest.setRawHeader("Authorization", basicAuthorization(request.usuario, request.senha));
    // A redirect would carry the credentials elsewhere; it counts as a failure instead.
    httpRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    httpRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QPointer<QNetworkReply> reply = manager().get(httpRequest);
    QEventLoop loop;
    QTimer readTimer;
    readTimer.setSingleShot(true);
    // A coarse timer may fire up to 5% early; the manager is owed its full time.
    readTimer.setTimerType(Qt::PreciseTimer);
    bool timedOut = false;
    bool tooLarge = false;
    QByteArray body;
    const auto refuse = [&](bool& reason) {
        reason = true;
        reply->abort();
        loop.quit();
    };
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The time-out counts for the whole answer: a manager that drips its answer cannot stretch it.
    QObject::connect(&readTimer, &QTimer::timeout, &loop, [&] { refuse(timedOut); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > MaximumAnswerBytes)
            refuse(tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > MaximumAnswerBytes)
            refuse(tooLarge);
    });
    readTimer.start(m_readTimeout);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    readTimer.stop();

    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply.data(), [](QNetworkReply* r) { r->deleteLater(); });
    if (timedOut)
        throw norva::Error(QStringLiteral("Tempo de leitura esgotado (%1 ms) aguardando a resposta do gerenciador de documentos.")
                               .arg(m_readTimeout));
    if (tooLarge)
        throw norva::Error(QStringLiteral("Resposta do gerenciador de documentos maior que %1 bytes: recusada.")
                               .arg(MaximumAnswerBytes));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() >= 300)) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        throw norva::Error(QStringLiteral("HTTP %1 %2").arg(status.toInt()).arg(reason).trimmed());
    }
    if (reply->error() != QNetworkReply::NoError)
        throw norva::Error(reply->errorString());
    body += reply->readAll();
    return decodeBody(body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
}
