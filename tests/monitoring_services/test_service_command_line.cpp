/*
 * Drives one command-line parser through a table of argument lists and checks both the exit code
 * it returns and the options it fills in. An empty return means the program may carry on, 0 means
 * it ends after help, 2 marks a wrong command line and 1 a credentials file that could not be
 * used. Option values are compared where the parser returned nothing. Two credentials files are
 * written to a temporary folder first, one good and one with a line that has no colon.
 */
#include "ServiceCommandLine.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using services::Credential;
using services::Fault;
using services::ServiceCommandLine;
using services::ServiceOptions;

std::optional<int> parse(const ServiceCommandLine& commandLine, std::vector<std::string> arguments, ServiceOptions& options)
{
    // Takes the place of argv[0], so the arguments of a case begin at index 1 as they would in
    // main.
    arguments.insert(arguments.begin(), "norva-service-teste");
    std::vector<const char*> argv;
    // The pointers borrow the strings' own buffers, so the vector must not change from here until
    // parse returns.
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    return commandLine.parse(int(argv.size()), argv.data(), options);
}

QString writeFile(const QTemporaryDir& folder, const char* name, const QByteArray& contents)
{
    QFile file(folder.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    // The file is closed and flushed as it goes out of scope here, so the parser reads whole
    // contents.
    return file.fileName();
}

TEST(ServiceCommandLine, CommonOptionsAndTheProgramsOwn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Covers a comment, a blank line, a CRLF ending and an empty password: "bia:p:2" splits at the
    // first colon, giving the password "p:2" without the CR.
    const std::string users = writeFile(folder, "users", "# demo\n\nbia:p:2\r\ncaio:\n").toStdString();
    const std::string broken = writeFile(folder, "broken", "bia:p\nsem-senha\n").toStdString();

    const ServiceCommandLine commandLine("norva-service-teste", "teste", 18100, {{"modo", "M", "modo de resposta"}});
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::optional<int> exit;
        int port = 18100;
        Fault fault = Fault::None;
        std::vector<Credential> credentials = {};
        std::optional<long long> slowMs = {};
    };
    const Case cases[] = {
        {"defaults", {}, std::nullopt},
        {"any port, slow html", {"--port", "0", "--slow-ms", "250", "--fault", "html"}, std::nullopt, 0, Fault::NotJson, {}, 250},
        {"user and password", {"--user", "ana", "--password", "a:b"}, std::nullopt, 18100, Fault::None, {{"ana", "a:b"}}},
        {"file after user", {"--credentials", users, "--password", "x", "--user", "ana"}, std::nullopt, 18100, Fault::None,
         {{"ana", "x"}, {"bia", "p:2"}, {"caio", ""}}},
        {"program's own option", {"--modo", "lento"}, std::nullopt},
        {"help", {"--port", "1", "--help"}, 0},
        {"user alone", {"--user", "ana"}, 2},
        {"unknown fault", {"--fault", "lenta"}, 2},
        {"port too high", {"--port", "65536"}, 2},
        {"port not a number", {"--port", "18086x"}, 2},
        {"negative delay", {"--slow-ms", "-1"}, 2},
        {"value missing", {"--port"}, 2},
        {"unknown option", {"--porta", "1"}, 2},
        {"bare word", {"18086"}, 2},
        {"unreadable file", {"--credentials", folder.filePath(QStringLiteral("none")).toStdString()}, 1},
        {"line without colon", {"--credentials", broken}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceOptions options;
        EXPECT_EQ(parse(commandLine, c.arguments, options), c.exit);
        if (c.exit)
            continue;
        EXPECT_EQ(options.port, c.port);
        EXPECT_EQ(options.fault, c.fault);
        EXPECT_EQ(options.credentials, c.credentials);
        EXPECT_EQ(options.slowMs, c.slowMs);
    }
    // The table has no column for extra options, so this one is parsed again and looked up by its
    // long name.
    ServiceOptions options;
    parse(commandLine, {"--modo", "lento"}, options);
    EXPECT_EQ(options.extra.at("modo"), "lento");
}

} // namespace
