#include "app/Kestrova.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <QStringList>
#include <cstdio>

#include "app/RunningInstance.h"
#include "app/Settings.h"
#include "app/SleepWatch.h"
#include "app/StartupFailure.h"
#include "net/DescriptorReserve.h"
#include "net/NetworkChanges.h"
#include "ui/ContactWindow.h"

namespace {

constexpr const char* kSettingsFile = "settings.Kestrova";

// The fewest open files the program runs in and still serves a peer, with
// its display, session bus and sound connections and a drawing thread:
// below it the toolkit may find no descriptor for a thread it starts and end
// the process without a word, before any window could say why. Measured it
// takes 28; the rest is a margin.
constexpr int kLeastDescriptorLimit = 32;

// The folder that the desktop menu's launcher, kestrova-start, runs the
// program in, and writes a settings file in on its first start.
QString MenuFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("kestrova"));
}

// Started from the desktop menu, the user sees only the message box: it says
// where the file was looked for and what to write in it. Started elsewhere,
// as from a terminal, it also says where the menu's start keeps its file.
QString MissingSettingsText() {
    QString text =
        QStringLiteral(
            "setting.Kestrova is missing\n"
            "Kestrova reads its settings from this file:\n%1\n"
            "Write four values in it, separated by spaces or line ends: the port, the first "
            "and the last host number of the addresses to try, and the subnet prefix that "
            "goes before those numbers. For example, for port 8765 and the addresses "
            "192.168.1.1 to 192.168.1.254:\n"
            "8765\n1 254\n192.168.1.")
            .arg(QDir::current().absoluteFilePath(QString::fromLatin1(kSettingsFile)));
    const QDir menuFolder(MenuFolder());
    if (QDir::current() != menuFolder) {
        text += QStringLiteral(
                    "\nStarted from the desktop menu, or as kestrova-start, Kestrova reads them "
                    "from %1 instead, which kestrova-start writes for this machine's network on "
                    "its first start.")
                    .arg(menuFolder.filePath(QString::fromLatin1(kSettingsFile)));
    }
    return text;
}

// A value that cannot be read ends the start-up: nothing undefined may reach
// the listening socket or the scan.
Settings ReadSettings() {
    Settings settings;
    if (!settings.Load(QString::fromLatin1(kSettingsFile)))
        FatalStartupFailure(MissingSettingsText());
    const QString problem = settings.Problem();
    if (!problem.isEmpty()) FatalStartupFailure(problem);
    return settings;
}

// The kernel and logind report that the network changed or the machine
// woke; the discovery decides what comes of it.
void FollowNetworkChanges(ContactWindow& window) {
    Discovery& discovery = window.Discoverer();
    auto* network = new NetworkChanges(&window);
    QObject::connect(network, &NetworkChanges::Changed, &discovery, &Discovery::NetworkChanged);
    QObject::connect(network, &NetworkChanges::AddressRemoved, &discovery,
                     &Discovery::OwnAddressRemoved);
    auto* sleep = new SleepWatch(&window);
    QObject::connect(sleep, &SleepWatch::Resumed, &discovery, &Discovery::NetworkChanged);
}

}  // namespace

bool AnswerInformationRequest(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    // Single-dash words are whole options, so that the toolkit's own ones
    // (-platform, -stylesheet, -visual...) are never read as letters -h or -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("A chat program for the computers of one local network, with no server.\n"
                       "It reads its port and the range of addresses it tries from the file\n"
                       "settings.Kestrova in its working directory. Started from the desktop\n"
                       "menu, or as kestrova-start, it runs in %1,\n"
                       "where kestrova-start writes that file for this machine's network on\n"
                       "its first start.")
            .arg(MenuFolder()));
    const QCommandLineOption help({"h", "help"}, "Shows this help and ends.");
    const QCommandLineOption version({"v", "version"}, "Shows the version and ends.");
    parser.addOption(help);
    parser.addOption(version);
    // Unknown options and other arguments are errors to the parser; the
    // program ignores them.
    static_cast<void>(parser.parse(arguments));
    if (!parser.isSet(help) && !parser.isSet(version)) return false;
    // The help text names the executable as the application object has it.
    const QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTROVA_VERSION));
    const QString answer = parser.isSet(help) ? parser.helpText()
                                              : QCoreApplication::applicationName() + ' ' +
                                                    QCoreApplication::applicationVersion() + '\n';
    std::fputs(answer.toLocal8Bit().constData(), stdout);
    return true;
}

bool DescriptorLimitLetsKestrovaRun() {
    const int limit = DescriptorReserve::RaiseLimit();
    if (limit < 0 || limit >= kLeastDescriptorLimit) return true;
    std::fprintf(stderr,
                 "Kestrova cannot run with at most %d open file descriptors: it needs %d. Raise "
                 "the limit of open files (ulimit -n).\n",
                 limit, kLeastDescriptorLimit);
    return false;
}

int RunKestrova() {
    if (!DescriptorReserve::PrepareForSockets()) {
        FatalStartupFailure("Failed to init support for sockets");
    }
    const Settings settings = ReadSettings();
    ContactWindow window;
    const DiscoveryScan::Range range{settings.subnet, settings.firstHost, settings.lastHost,
                                     settings.port};
    if (const auto failure = window.Start(range)) {
        // The user started Kestrova again: the running one comes forward.
        if (failure->portTaken && RunningInstance::AskToComeForward()) return 0;
        FatalStartupFailure(failure->text);
    }
    FollowNetworkChanges(window);
    RunningInstance instance;
    QObject::connect(&instance, &RunningInstance::ComeForwardAsked, &window,
                     &ContactWindow::ComeBack);
    instance.Register();
    QObject::connect(&window, &ContactWindow::Ended, qApp, &QCoreApplication::quit);
    return QApplication::exec();
}
