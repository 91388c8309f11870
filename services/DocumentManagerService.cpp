/*
 * Simulates a document manager's taxpayer query over HTTP on the loopback address, with the
 * outcome chosen by the CNPJ asked for. Each request goes through handleQuery, which records it,
 * checks login and parameters, and then lets a forced status, a raw body or the registration table
 * decide; answerXml builds the regular answers. The table, raw bodies, credentials, last request
 * and stop flag are shared between the server's threads and the caller's, under m_mutex. start
 * binds the port before its thread listens, and stop wakes waiting handlers before it joins that
 * thread.
 */
#include "DocumentManagerService.h"

#include <memory>

// The system's cpp-httplib is built with TLS and compression; its classes must be declared the same way here.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <httplib.h>

#include <cctype>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace services {

namespace {

// The only path with a handler; httplib answers 404 for others.
const char* const kQueryPath = "/ManagerAPIWeb/nfe/conscad";

// Lets a punctuated number find the same entry as a plain one: 12.345.678/0001-95 gives
// 12345678000195. Text without digits gives an empty string, which readTable refuses.
std::string digitsOf(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

// The carriage return counts as blank, so files with Windows line ends read the same.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // For blank text both searches would return npos, so this case has to leave before the length
    // is computed.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// An empty field in the middle is kept but one after a final separator is not: "a;;b" gives three
// parts and "a;b;" gives two.
std::vector<std::string> split(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(line);
    while (std::getline(stream, part, separator))
        parts.push_back(trimmed(part));
    return parts;
}

// Gives an empty string when a character is outside the alphabet, which authorised then rejects
// for lack of a colon. Decoding ends at the first padding sign.
std::string base64Decode(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string decoded;
    int bits = 0;
    int value = 0;
    for (char c : text) {
        if (c == '=')
            break;
        const auto index = alphabet.find(c);
        if (index == std::string::npos)
            return {};
        value = (value << 6) | int(index);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            decoded += char((value >> bits) & 0xFF);
        }
    }
    return decoded;
}

// Text as the manager writes it: markup characters escaped and accented letters as HTML entities,
// so the answer itself is plain ASCII.
std::string htmlText(const std::string& utf8)
{
    // The keys are Unicode code points, not UTF-8 bytes. A character that is missing here is still
    // written, as a numeric reference.
    static const std::map<unsigned, const char*> names = {
        {0xC0, "Agrave"}, {0xC1, "Aacute"}, {0xC2, "Acirc"}, {0xC3, "Atilde"}, {0xC7, "Ccedil"},
        {0xC9, "Eacute"}, {0xCA, "Ecirc"},  {0xCD, "Iacute"}, {0xD3, "Oacute"}, {0xD4, "Ocirc"},
        {0xD5, "Otilde"}, {0xDA, "Uacute"}, {0xDC, "Uuml"},   {0xE0, "agrave"}, {0xE1, "aacute"},
        {0xE2, "acirc"},  {0xE3, "atilde"}, {0xE7, "ccedil"}, {0xE9, "eacute"}, {0xEA, "ecirc"},
        {0xED, "iacute"}, {0xF3, "oacute"}, {0xF4, "ocirc"},  {0xF5, "otilde"}, {0xFA, "uacute"},
        {0xFC, "uuml"},
    };
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c < 0x80) {
            out += char(c);
        } else {
            // Joins a UTF-8 sequence into its code point. The lead byte tells how many bytes
            // follow: for C3 83 it leaves 3 and one more byte, and 3 * 64 + 3 = 195 is 0xC3,
            // written as &Atilde;. C2 BA gives 186, which has no name here and becomes &#186;.
            unsigned code = 0;
            int extra = 0;
            if ((c & 0xE0) == 0xC0) { code = c & 0x1F; extra = 1; }
            else if ((c & 0xF0) == 0xE0) { code = c & 0x0F; extra = 2; }
            else { code = c & 0x07; extra = 3; }
            // Moves i along, so the outer loop goes on after the sequence. The bound stops at the
            // end of the text when a sequence is cut short.
            for (int k = 0; k < extra && i + 1 < utf8.size(); ++k)
                code = (code << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
            const auto named = names.find(code);
            out += named != names.end() ? std::string("&") + named->second + ";" : "&#" + std::to_string(code) + ";";
        }
    }
    return out;
}

// The members point at string literals, so a copy stays valid for the whole run and cityOf can
// return by value.
struct StateCity {
    const char* uf;
    const char* cUF;
    const char* cMun;
    const char* xMun;
    const char* cep;
};

// The capital of each state the demo customers live in, with the codes SEFAZ uses.
StateCity cityOf(const std::string& uf)
{
    static const StateCity cities[] = {
        {"SP", "35", "3550308", "SÃO PAULO", "01310100"},     {"RJ", "33", "3304557", "RIO DE JANEIRO", "20040020"},
        {"MG", "31", "3106200", "BELO HORIZONTE", "30110000"}, {"PR", "41", "4106902", "CURITIBA", "80020310"},
        {"RS", "43", "4314902", "PORTO ALEGRE", "90010000"},  {"SC", "42", "4205407", "FLORIANÓPOLIS", "88010000"},
        {"BA", "29", "2927408", "SALVADOR", "40020000"},      {"PE", "26", "2611606", "RECIFE", "50010000"},
        {"CE", "23", "2304400", "FORTALEZA", "60010000"},     {"GO", "52", "5208707", "GOIÂNIA", "74010000"},
        {"MT", "51", "5103403", "CUIABÁ", "78005000"},        {"DF", "53", "5300108", "BRASÍLIA", "70040000"},
    };
    for (const StateCity& city : cities)
        if (uf == city.uf)
            return city;
    // Unlisted text gets fillers, so an answer can still be built with every element. The
    // comparison is exact, so "sp" in lower case ends here too.
    return {"", "00", "9999999", "-", "00000000"};
}

std::string consultationTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the local variable instead of a buffer shared by the process, as requests
    // may be answered on several threads at once.
    localtime_r(&now, &local);
    // The formatted time takes 25 characters and a terminator, so 32 are enough; a longer format
    // would need a larger array.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S-03:00", &local);
    return text;
}

// Holds what differs between the entries of one taxpayer in the same answer. A situation of 1
// means active and 0 inactive, and cityByCodeOnly leaves the city's name out so that just its code
// is sent.
struct Block {
    std::string ie;
    int situation;
    std::string street;
    bool cityByCodeOnly;
};

std::string infCad(const DocumentManagerService::Registration& registration, const std::string& uf, const Block& block)
{
    const StateCity city = cityOf(uf);
    std::ostringstream xml;
    // The credit indicator follows the situation, so an inactive entry never shows 1. The xFant
    // text is the first word of the name, LANCHONETE for "LANCHONETE DO ZÉ LTDA ME"; for a name of
    // one word find returns npos and substr takes it whole.
    xml << "<infCad><IE>" << block.ie << "</IE><CNPJ>" << registration.document << "</CNPJ><UF>" << htmlText(uf)
        << "</UF><cSit>" << block.situation << "</cSit><indCredNFe>" << (block.situation == 1 ? 1 : 0)
        << "</indCredNFe><indCredCTe>4</indCredCTe><xNome>" << htmlText(registration.nome) << "</xNome>"
        << "<xFant>" << htmlText(registration.nome.substr(0, registration.nome.find(' '))) << "</xFant>"
        << "<xRegApur>NORMAL - REGIME PERIÓDICO DE APURAÇÃO</xRegApur><CNAE>4639701</CNAE>"
        << "<dIniAtiv>2005-03-01</dIniAtiv><dUltSit>2023-11-20</dUltSit><ender><xLgr>" << htmlText(block.street)
        << "</xLgr><nro>1500</nro><xCpl>SALA 2</xCpl><xBairro>CENTRO</xBairro><cMun>" << city.cMun << "</cMun>";
    if (!block.cityByCodeOnly)
        xml << "<xMun>" << htmlText(city.xMun) << "</xMun>";
    xml << "<CEP>" << city.cep << "</CEP></ender></infCad>";
    return xml.str();
}

// Another registration number of the same taxpayer (a branch elsewhere in the state).
std::string otherIe(const std::string& ie, int n)
{
    std::string other = ie.empty() ? std::string("100000000") : ie;
    char& last = other.back();
    // Moves the last digit on by n and wraps at 10, keeping the length: 0961234567 with n = 1
    // gives 0961234568, and with n = 3 gives 0961234560. An n from 1 to 9 always yields a number
    // other than the original. The last character must be a digit.
    last = char('0' + ((last - '0' + n) % 10));
    return other;
}

} // namespace

DocumentManagerService::DocumentManagerService()
{
    // The built-in documents are already plain digits, as handleQuery's lookup needs. No lock is
    // taken, because no server thread exists yet.
    for (const Registration& registration : builtInTable())
        m_table[registration.document] = registration;
    // The demo companies' document-manager users.
    m_credentials = {{"norva.edoc", "edoc-demo"},     {"bomcorte.edoc", "edoc-demo"},  {"serraazul.edoc", "edoc-demo"},
                     {"atacadoco.edoc", "edoc-demo"}, {"valeverde.edoc", "edoc-demo"}};
}

// The server's thread and handlers use this object, so they have to end before its members go;
// destroying a thread that is still joinable would also terminate the process.
DocumentManagerService::~DocumentManagerService() { stop(); }

std::vector<DocumentManagerService::Registration> DocumentManagerService::builtInTable()
{
    // Chosen so that dispatching the demo's pending orders that ask for the check meets every
    // kind of answer: company 3 an inactive customer, company 7 active and several registrations
    // (two orders of one customer among them), company 2 the failures.
    return {
        {"12345678000195", Answer::Ativo, "JOSÉ & FILHOS (MATRIZ)", "110042490114"},
        {"01234567000184", Answer::Inativo, "SUPERMERCADOS IRMÃOS GONÇALVES LTDA", "255123456"},
        {"56789012000139", Answer::VariosComAtivo, "DISTRIBUIDORA ÓTIMA LTDA", "0961234567"},
        {"31456789000127", Answer::VariosInativos, "LANCHONETE DO ZÉ LTDA ME", "7021234560090"},
        {"21345678000116", Answer::NaoCadastrado, "EMPÓRIO SANTA LUZIA LTDA", "110555666119"},
        {"51678901000149", Answer::Excecao, "BAR E RESTAURANTE BOTECO 100% LTDA", "023456789"},
        {"45678901000128", Answer::Lenta, "PADARIA PÃO DOURADO ME", "901234567"},
        {"23456789000106", Answer::ErroServidor, "SUPERMERCADO ÇAÇULA LTDA", "244123456110"},
        {"34567890000117", Answer::Ativo, "COMERCIAL SÃO JOÃO LTDA", "0621234560012"},
        {"67890123000140", Answer::Ativo, "ATACADÃO DO NORDESTE S/A", "123456789"},
        {"78901234000151", Answer::Ativo, "MERCEARIA BOA ESPERANÇA LTDA ME", "012345678"},
        {"89012345000162", Answer::Ativo, "RESTAURANTE SABOR & ARTE LTDA", "061234567"},
        {"90123456000173", Answer::Ativo, "HORTIFRUTI VERDE VALE LTDA", "131234567"},
        {"11234567000105", Answer::Ativo, "CHURRASCARIA FOGO DE CHÃO RIBEIRÃO LTDA", "582111222113"},
        {"12345678000276", Answer::Ativo, "ARMAZÉM PARAÍBA LTDA", "77123456"},
        {"41567890000138", Answer::Ativo, "COOPERATIVA AGRÍCOLA DOS PRODUTORES DE MINAS GERAIS LTDA", "0629876540011"},
    };
}

// Leaves answer untouched when the name is unknown. Names are compared exactly, so "Ativo" is not
// accepted.
bool DocumentManagerService::parseAnswer(const std::string& name, Answer& answer)
{
    static const std::map<std::string, Answer> names = {
        {"ativo", Answer::Ativo},
        {"inativo", Answer::Inativo},
        {"varios-ativo", Answer::VariosComAtivo},
        {"varios-inativo", Answer::VariosInativos},
        {"259", Answer::NaoCadastrado},
        {"excecao", Answer::Excecao},
        {"lenta", Answer::Lenta},
        {"erro500", Answer::ErroServidor},
    };
    const auto found = names.find(name);
    if (found == names.end())
        return false;
    answer = found->second;
    return true;
}

// Reads one registration per line and throws at the first bad one, naming file and line, so a
// mistake in a table is not passed over. Entries come back in file order, duplicates included.
std::vector<DocumentManagerService::Registration> DocumentManagerService::readTable(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::vector<Registration> table;
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        // Counted before blank and comment lines are skipped, so the number in the error is the
        // one an editor shows.
        ++number;
        // A # starts a comment anywhere in the line, so a name cannot contain one. Without it,
        // find returns npos and the whole line is kept.
        const std::string content = trimmed(line.substr(0, line.find('#')));
        if (content.empty())
            continue;
        const std::vector<std::string> fields = split(content, ';');
        Registration registration;
        registration.document = digitsOf(fields.at(0));
        // The tests run from left to right: the field count comes first because fields[1] is read
        // afterwards, and parseAnswer, which also fills in the answer, comes last.
        if (fields.size() < 2 || registration.document.empty() || !parseAnswer(fields[1], registration.answer))
            throw std::runtime_error(path + ":" + std::to_string(number) + ": expected DOCUMENT;ANSWER[;NAME[;IE]]");
        // The made-up name is used only when the field is absent. In "123;ativo;;456" the third
        // field is there but empty, so the name stays empty.
        registration.nome = fields.size() > 2 ? fields[2] : "CONTRIBUINTE " + registration.document;
        registration.ie = fields.size() > 3 ? digitsOf(fields[3]) : "";
        table.push_back(registration);
    }
    return table;
}

// Unlike readTable, this skips a line it cannot use, such as one without a colon, and reports
// nothing.
std::vector<std::pair<std::string, std::string>> DocumentManagerService::readCredentials(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::vector<std::pair<std::string, std::string>> credentials;
    std::string line;
    while (std::getline(file, line)) {
        const std::string content = trimmed(line);
        const auto colon = content.find(':');
        if (content.empty() || content[0] == '#' || colon == std::string::npos)
            continue;
        // Splits at the first colon, as authorised does, so a password may contain colons but a
        // user name may not. Blanks next to the colon are kept as part of the name or password.
        credentials.emplace_back(content.substr(0, colon), content.substr(colon + 1));
    }
    return credentials;
}

void DocumentManagerService::setRegistration(const Registration& registration)
{
    std::lock_guard lock(m_mutex);
    // Replaces an entry with the same digits and counts from the next lookup on, even while the
    // server runs. Only the key is reduced to digits; the answer shows the document as it was
    // given.
    m_table[digitsOf(registration.document)] = registration;
}

// The key is the exact text of the document parameter, not its digits as in the table: a body set
// for the plain number is not found by a request that sends it with punctuation. A raw body takes
// precedence over a table entry.
void DocumentManagerService::setRawAnswer(const std::string& document, const std::string& body)
{
    std::lock_guard lock(m_mutex);
    m_rawAnswers[document] = body;
}

void DocumentManagerService::setCredentials(const std::vector<std::pair<std::string, std::string>>& credentials)
{
    std::lock_guard lock(m_mutex);
    // Replaces the whole list, so the built-in users no longer get in unless the new list includes
    // them.
    m_credentials = credentials;
}

// Returns a copy made under the lock, since a handler may overwrite the record at any moment.
DocumentManagerService::Request DocumentManagerService::lastRequest() const
{
    std::lock_guard lock(m_mutex);
    return m_lastRequest;
}

int DocumentManagerService::start(int port)
{
    // Calling start on a running server returns the port in use and ignores the argument.
    if (m_server)
        return m_port;
    {
        std::lock_guard lock(m_mutex);
        // stop leaves the flag set; without this reset, the waits of a restarted server would end
        // at once.
        m_stopping = false;
    }
    auto server = std::make_unique<httplib::Server>();
    server->Get(kQueryPath, [this](const httplib::Request& request, httplib::Response& response) {
        handleQuery(request, response);
    });
    // Port 0 lets the system pick a free one, and the number it picked is what start returns. Both
    // branches give a value of 0 or less on failure, so a single test below is enough.
    const int bound = port == 0 ? server->bind_to_any_port("127.0.0.1") : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    // Stored only once the port is bound, so a failed start leaves m_server empty and can be tried
    // again. It must also come before the thread, which reads m_server.
    m_server = std::move(server);
    m_port = bound;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    return m_port;
}

void DocumentManagerService::stop()
{
    // Makes a second call harmless, such as the destructor's after an explicit stop.
    if (!m_server)
        return;
    {
        // The flag changes under the mutex so that a handler cannot test it, find it unset and
        // then miss the notification below.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Comes before the join: a handler in a slow or dripped answer would otherwise keep this call
    // waiting until its delay ran out.
    m_stopSignal.notify_all();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    // The server is destroyed only after the join, because the thread is running inside it until
    // then.
    m_server.reset();
    m_port = 0;
}

void DocumentManagerService::waitSlowDelay()
{
    std::unique_lock lock(m_mutex);
    // The mutex is released while waiting, so other requests go on meanwhile. The predicate
    // ignores spurious wake-ups and ends the wait at once when a stop is already under way.
    m_stopSignal.wait_for(lock, std::chrono::milliseconds(m_slowDelay.load()), [this] { return m_stopping; });
}

// Takes m_mutex itself, so a caller must not hold it; handleQuery closes its recording block
// before calling.
bool DocumentManagerService::authorised(const httplib::Request& request) const
{
    const std::string header = request.get_header_value("Authorization");
    if (header.rfind("Basic ", 0) != 0)
        return false;
    const std::string pair = base64Decode(trimmed(header.substr(6)));
    const auto colon = pair.find(':');
    if (colon == std::string::npos)
        return false;
    std::lock_guard lock(m_mutex);
    // User and password must both match the same entry, so one user's name with another's password
    // fails.
    for (const auto& [user, password] : m_credentials)
        if (pair.substr(0, colon) == user && pair.substr(colon + 1) == password)
            return true;
    return false;
}

void DocumentManagerService::handleQuery(const httplib::Request& request, httplib::Response& response)
{
    // Counted and recorded ahead of every check, so refused requests also show in the count and in
    // lastRequest.
    ++m_requestCount;
    {
        std::lock_guard lock(m_mutex);
        m_lastRequest = Request{request.target, {request.params.begin(), request.params.end()}, {}};
        for (const auto& [name, value] : request.headers) {
            std::string lower = name;
            // HTTP header names ignore case, so they are stored in lower case and a reader needs
            // just one spelling. If a header is repeated, the last value stays.
            for (char& c : lower)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            m_lastRequest.headers[lower] = value;
        }
    }
    if (!authorised(request)) {
        response.status = 401;
        response.set_header("WWW-Authenticate", "Basic realm=\"ManagerAPIWeb\"");
        response.set_content("Usuario ou senha invalidos", "text/plain");
        return;
    }
    const std::string document = request.get_param_value("CNPJConsCad");
    const std::string uf = request.get_param_value("UF");
    // The two headers only have to be present and not empty; their values are not compared with
    // anything.
    if (request.get_header_value("cnpj").empty() || request.get_header_value("grupo").empty() || document.empty()
        || uf.empty()) {
        response.status = 400;
        response.set_content("Parametros obrigatorios: cabecalhos cnpj e grupo, CNPJConsCad e UF", "text/plain");
        return;
    }
    // Read once into a local, so the value tested is the value sent even if it changes meanwhile.
    // Zero means no forced status. It comes after the login and parameter checks, so a bad request
    // still gets its 401 or 400.
    if (const int forced = m_forcedStatus; forced != 0) {
        response.status = forced;
        response.set_content("Falha simulada do gerenciador", "text/plain");
        return;
    }

    // The entry is copied out under the lock, and the answer is built after it is released. A
    // concurrent setter then cannot change it halfway, and waitSlowDelay can take the same mutex.
    Registration registration;
    std::string raw;
    bool hasRaw = false;
    {
        std::lock_guard lock(m_mutex);
        if (const auto found = m_rawAnswers.find(document); found != m_rawAnswers.end()) {
            raw = found->second;
            hasRaw = true;
        } else if (const auto known = m_table.find(digitsOf(document)); known != m_table.end()) {
            registration = known->second;
        } else {
            // A document nobody registered is not an error of the request: it gets a normal answer
            // with status 259.
            registration = {digitsOf(document), Answer::NaoCadastrado, "", ""};
        }
    }
    if (hasRaw && m_dripInterval.load() > 0) {
        // The provider runs after handleQuery has returned, so the body is held by a shared
        // pointer that the lambda copies; a reference to the local string would dangle.
        const auto body = std::make_shared<std::string>(std::move(raw));
        response.set_chunked_content_provider("application/xml; charset=utf-8",
                                              [this, body](std::size_t offset, httplib::DataSink& sink) {
            // The offset is the number of bytes already sent, so reaching the size means that the
            // body is complete. An empty body ends here on the first call, without a wait.
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            {
                std::unique_lock lock(m_mutex);
                // Waits before every piece, the first included. Returning false on a stop breaks
                // off the response instead of finishing it.
                if (m_stopSignal.wait_for(lock, std::chrono::milliseconds(m_dripInterval.load()), [this] { return m_stopping; }))
                    return false;
            }
            // The last piece is cut to what is left: a body of 10 bytes in pieces of 4 goes out as
            // 4, 4 and 2. The lock was released above, so a slow reader does not hold up other
            // requests.
            return sink.write(body->data() + offset, std::min(m_dripBytes.load(), body->size() - offset));
        });
        return;
    }
    if (hasRaw) {
        response.set_content(raw, "application/xml; charset=utf-8");
        return;
    }
    switch (registration.answer) {
    case Answer::ErroServidor:
        response.status = 500;
        response.set_content("Internal Server Error", "text/plain");
        return;
    case Answer::Excecao:
        // Sent as plain text with the default status 200, so a client has to recognise this
        // failure by the body and not by the HTTP status.
        response.set_content("EspdManNFeException|EXCEPTION; Serviço de consulta cadastro da SEFAZ-" + htmlText(uf)
                                 + " indisponível no momento|",
                             "text/plain; charset=utf-8");
        return;
    case Answer::Lenta:
        // After the delay the answer is built as usual, and answerXml treats this case like an
        // active registration.
        waitSlowDelay();
        break;
    default:
        break;
    }
    response.set_content(answerXml(registration, uf), "application/xml; charset=utf-8");
}

// Picks the status, the reason and the infCad entries: 111 goes with one entry, 112 with three and
// 259 with none. The cases that answer without XML have already returned in handleQuery.
std::string DocumentManagerService::answerXml(const Registration& registration, const std::string& uf)
{
    const StateCity city = cityOf(uf);
    std::string status;
    std::string reason;
    std::string blocks;
    switch (registration.answer) {
    case Answer::Ativo:
    case Answer::Lenta:
        status = "111";
        reason = "Consulta cadastro com uma ocorrência";
        blocks = infCad(registration, uf, {registration.ie, 1, "AVENIDA DAS INDÚSTRIAS", false});
        break;
    case Answer::Inativo:
        status = "111";
        reason = "Consulta cadastro com uma ocorrência";
        // This is the one answer that gives the city by its code alone, so it exercises a reader
        // that must do without the name.
        blocks = infCad(registration, uf, {registration.ie, 0, "RUA DO COMÉRCIO", true});
        break;
    case Answer::VariosComAtivo:
        status = "112";
        reason = "Consulta cadastro com mais de uma ocorrência";
        // The active entry is in the middle, so a reader that takes just the first or the last
        // finds an inactive one. For 0961234567 the numbers are 0961234568 inactive, 0961234569
        // active and 0961234567 inactive.
        blocks = infCad(registration, uf, {otherIe(registration.ie, 1), 0, "RUA ANTIGA", false})
               + infCad(registration, uf, {otherIe(registration.ie, 2), 1, "AVENIDA NOVA", false})
               + infCad(registration, uf, {registration.ie, 0, "TRAVESSA DO DEPÓSITO", false});
        break;
    case Answer::VariosInativos:
        status = "112";
        reason = "Consulta cadastro com mais de uma ocorrência";
        // None of the three carries the registration's own number: 7021234560090 yields the same
        // number ending in 1, 2 and 3, all inactive.
        blocks = infCad(registration, uf, {otherIe(registration.ie, 1), 0, "RUA ANTIGA", false})
               + infCad(registration, uf, {otherIe(registration.ie, 2), 0, "AVENIDA NOVA", false})
               + infCad(registration, uf, {otherIe(registration.ie, 3), 0, "ESTRADA VELHA", false});
        break;
    // Reached by registrations marked as not registered, whether from the table or made up for an
    // unknown document; blocks stays empty.
    default:
        status = "259";
        reason = "Rejeição: CNPJ da consulta não cadastrado como contribuinte na UF";
        break;
    }
    // The state code comes from cityOf, so an unlisted uf is echoed in the answer next to the code
    // 00.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons>"
           "<verAplic>SUBST-MANAGER-1.0</verAplic><cStat>" + status + "</cStat><xMotivo>" + reason + "</xMotivo>"
           "<UF>" + htmlText(uf) + "</UF><CNPJ>" + registration.document + "</CNPJ><dhCons>" + consultationTime()
           + "</dhCons><cUF>" + city.cUF + "</cUF>" + blocks + "</infCons></retConsCad>";
}

} // namespace services
