// bench-ravex-replay: the floor of the Ravex benchmarks. Replays the requests a substitute Ravex recorded
// (norva-service-ravex --record FILE) against a substitute Ravex, in order, over one kept-alive
// connection, doing nothing else: no database, no log, no parsing beyond the token of a token request.
//
//   bench-ravex-replay --port N --record FILE [--user U --password P] [--token-path PATH]
//
// A recorded token request (its form is never recorded) is sent with --user and --password [the
// substitute's demo login]; every other request carries the token it answered, as a bearer token. A
// recording that starts without a token request gets one at --token-path [/token] first.
// Prints "requisicoes N status_nao_200 M" on standard error; exits 1 when a request gets no answer.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

namespace {

[[noreturn]] void usage(const std::string& problem)
{
    std::cerr << "bench-ravex-replay: " << problem << "\n"
              << "uso: bench-ravex-replay --port N --record ARQUIVO [--user U --password P]\n";
    std::exit(2);
}

std::map<std::string, std::string> parse(int argc, char** argv)
{
    std::map<std::string, std::string> options = {{"user", "serraazul.ravex"}, {"password", "ravex-demo"}, {"token-path", "/token"}};
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (name.rfind("--", 0) != 0 || i + 1 >= argc)
            usage("argumento inesperado: " + name);
        options[name.substr(2)] = argv[i + 1];
    }
    if (options["port"].empty() || options["record"].empty())
        usage("informe --port e --record");
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> options = parse(argc, argv);
    std::ifstream record(options["record"]);
    if (!record)
        usage("não foi possível ler " + options["record"]);
    const int port = std::atoi(options["port"].c_str());

    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(60, 0);
    std::string token;
    long requests = 0;
    long notOk = 0;
    std::string line;
    while (std::getline(record, line)) {
        if (line.empty())
            continue;
        const auto entry = nlohmann::json::parse(line, nullptr, false);
        if (!entry.is_object() || !entry.contains("method") || !entry.contains("target"))
            usage("linha que não é uma requisição gravada: " + line);
        const std::string method = entry["method"];
        const std::string target = entry["target"];
        const std::string contentType = entry.value("contentType", "");
        const bool tokenRequest = entry["body"].is_null();
        const httplib::Params form = {{"grant_type", "password"}, {"username", options["user"]}, {"password", options["password"]}};
        // A part of a recording may begin after the module's token request: it gets one of its own first.
        if (!tokenRequest && token.empty()) {
            const httplib::Result first = client.Post(options["token-path"].c_str(), form);
            if (first && first->status == 200)
                token = nlohmann::json::parse(first->body, nullptr, false).value("access_token", "");
        }
        const auto send = [&]() -> httplib::Result {
            if (tokenRequest)
                return client.Post(target.c_str(), form);
            const std::string body = entry["body"];
            const httplib::Headers headers = {{"Authorization", "Bearer " + token}};
            if (method == "GET")
                return client.Get(target.c_str(), headers);
            if (method == "POST")
                return client.Post(target.c_str(), headers, body, contentType.c_str());
            if (method == "PUT")
                return client.Put(target.c_str(), headers, body, contentType.c_str());
            usage("método não previsto: " + method);
        };
        const httplib::Result result = send();
        if (tokenRequest && result && result->status == 200)
            token = nlohmann::json::parse(result->body, nullptr, false).value("access_token", "");
        ++requests;
        if (!result) {
            std::cerr << "bench-ravex-replay: sem resposta para " << method << " " << target << "\n";
            return 1;
        }
        if (result->status != 200)
            ++notOk;
    }
    std::cerr << "requisicoes " << requests << " status_nao_200 " << notOk << "\n";
    return 0;
}
