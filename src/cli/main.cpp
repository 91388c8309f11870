#include "cli/CommandLine.h"
#include "cli/RoutedPicture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    // Drawing a route picture needs fonts, hence a graphical application object; it needs no screen.
    std::unique_ptr<QCoreApplication> owned;
    if (cli::wantsPicture(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        owned = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        owned = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    return cli::run(owned->arguments().mid(1), out, err);
}
