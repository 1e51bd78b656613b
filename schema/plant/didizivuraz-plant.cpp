// didizivuraz-plant: makes a database of the program with a demo plant to try it on. The file
// appears only when complete; the administrator "admin" gets the password in KV_ADMIN_PASSWORD.
// Exit status: 0 made, 1 the making failed, 2 bad usage.
#include "schema/DemoDatabase.h"
#include "schema/SchemaError.h"

#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

namespace {

// Writes to stderr even for --help, which leaves stdout to the progress and result lines.
void usage() {
    std::fputs(
        "Usage: didizivuraz-plant [--size tiny|medium|large] [--seed <n>] [--replace] <database file>\n"
        "  --size     the plant: tiny (14 machinery nodes, 40 documents), medium (5,010 nodes,\n"
        "             50,000 documents; the default) or large (100,100 nodes, 1,000,000 documents)\n"
        "  --seed     the generator's seed (default 1): a size and a seed always give the same plant\n"
        "  --replace  replace an existing file (otherwise it is left alone)\n"
        "The administrator 'admin' of the new database gets the password in KV_ADMIN_PASSWORD.\n",
        stderr);
}

} // namespace

// Arguments, size name, file and password are all checked before createDemoDatabase is called, so
// status 2 means that no making was begun.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString sizeName = QStringLiteral("medium"), file;
    quint64 seed = 1;
    bool replace = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        // Moves i past the value so that the loop does not read it as an argument of its own. It
        // takes whatever follows: "--size --replace" makes "--replace" the size name, which is
        // refused further down.
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) {
                usage();
                std::exit(2);
            }
            return args[++i];
        };
        if (a == QLatin1String("--size")) {
            sizeName = value();
        } else if (a == QLatin1String("--seed")) {
            bool ok = false;
            // Text that is not a number, a negative number or one beyond 64 bits clears ok.
            seed = value().toULongLong(&ok);
            if (!ok) {
                usage();
                return 2;
            }
        } else if (a == QLatin1String("--replace")) {
            replace = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            usage();
            // Help ends the run as soon as it is reached, without looking at later arguments or
            // the password.
            return 0;
        } else if (!a.startsWith(u'-') && file.isEmpty()) {
            // Only the first plain argument is the file; a second one, or an unknown option, ends
            // in the usage text and status 2.
            file = a;
        } else {
            usage();
            return 2;
        }
    }
    schema::DemoPlantSize size;
    if (sizeName == QLatin1String("tiny"))
        size = schema::DemoPlantSize::tiny();
    else if (sizeName == QLatin1String("medium"))
        size = schema::DemoPlantSize::medium();
    else if (sizeName == QLatin1String("large"))
        size = schema::DemoPlantSize::large();
    else {
        usage();
        return 2;
    }
    if (file.isEmpty()) {
        usage();
        return 2;
    }
    const QString password = qEnvironmentVariable("KV_ADMIN_PASSWORD");
    // An unset variable and an empty one are treated alike.
    if (password.isEmpty()) {
        std::fputs("didizivuraz-plant: set KV_ADMIN_PASSWORD to the password of the new database's "
                   "administrator\n",
                   stderr);
        return 2;
    }
    std::printf("didizivuraz-plant: making the %s demo plant in %s ...\n", qPrintable(sizeName),
                qPrintable(QFileInfo(file).absoluteFilePath()));
    // Redirected output is usually buffered; flushing shows this line before the long making
    // starts.
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    try {
        const schema::DemoPlantStats stats = schema::createDemoDatabase(file, size, seed, password, replace);
        // The casts match %lld whatever integer type the counts have, and dividing by 1000.0 keeps
        // the fraction: 1534 ms prints as 1.5 s.
        std::printf("didizivuraz-plant: %lld machinery nodes, %lld documents in %.1f s\n",
                    static_cast<long long>(stats.nodes), static_cast<long long>(stats.documents),
                    timer.elapsed() / 1000.0);
    } catch (const kvp::Exception& e) {
        std::fprintf(stderr, "didizivuraz-plant: %s\n", e.what());
        return 1;
    }
    return 0;
}
