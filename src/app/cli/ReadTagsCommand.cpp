/*
 * Implements the read-tags command. It parses the options and opens a TagReader the way the
 * program does, then either lists the serial ports with the chosen one starred, or prints each
 * routed tag ID until an event loop ends. Tags pass from the reader's taker to a TagRouter, whose
 * main-screen receiver formats them with TagText::shownId. The loop exits with status 1 when the
 * reader emits portLost. It exits with status 0 when SIGINT or SIGTERM writes a byte into a socket
 * pair watched by a QSocketNotifier. Either way, the count of dropped tags then goes to the error
 * stream.
 */
#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"

#include "entry/TagReader.h"
#include "entry/TagRouter.h"
#include "entry/TagText.h"

#include <QEventLoop>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Joins whichever of description, manufacturer and USB IDs the port reports, separated by commas.
// IDs are four lowercase hex digits, so vendor 0x403 and product 0x6001 give "USB 0403:6001". The
// result is empty when the port reports none of them.
QString describe(const QSerialPortInfo& info) {
    QStringList parts;
    if (!info.description().isEmpty())
        parts << info.description();
    if (!info.manufacturer().isEmpty())
        parts << info.manufacturer();
    if (info.hasVendorIdentifier())
        parts << u"USB %1:%2"_s.arg(info.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                     .arg(info.productIdentifier(), 4, 16, QLatin1Char('0'));
    return parts.join(u", "_s);
}

// Opens a reader with the program's own choice only to learn which port wins, then prints every
// port in probe order with "* " before that one. The closing line separates four cases: a built-in
// port in Listening state, a port that reads, a named port that fails and no port at all. Returns
// 0 even when nothing opens.
int listPorts(const QString& requested, QTextStream& out) {
    TagReader reader;
    const bool opened = reader.openForProgram(requested);
    // When nothing opens, chosen stays empty, so no listed path gets the star.
    const QString chosen = opened ? reader.portPath() : QString();
    for (const QSerialPortInfo& info : TagReader::probeOrder()) {
        const QString path = info.systemLocation();
        out << (path == chosen ? "* " : "  ") << path;
        const QString description = describe(info);
        if (!description.isEmpty())
            out << "  " << description;
        out << Qt::endl;
    }
    if (opened && reader.state() == TagReader::State::Listening)
        out << "The program would listen on " << chosen
            << ", a built-in port, until a tag is heard there or a USB port appears." << Qt::endl;
    else if (opened)
        out << "The program would read tags on " << chosen << "." << Qt::endl;
    else if (!requested.isEmpty())
        out << requested << " does not open (" << reader.errorString()
            << "): the program would run without a tag reader." << Qt::endl;
    else
        out << "No port opens: the program would run without a tag reader." << Qt::endl;
    return 0;
}

// Ctrl+C (or SIGTERM) ends the reading through the event loop rather than killing the process,
// so that the command still reports what it dropped. The previous handlers come back after.
class StopOnInterrupt {
public:
    // If the socket pair cannot be made, the handlers are left untouched and m_notifier stays
    // null. Ctrl+C then acts as usual and the destructor does nothing.
    explicit StopOnInterrupt(QEventLoop& loop) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_pipe) != 0)
            return;
        // The handler writes into end 0 and the notifier watches end 1, so a byte written there
        // makes end 1 readable and the loop exits with status 0.
        m_notifier = std::make_unique<QSocketNotifier>(s_pipe[1], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, &loop,
                         [&loop] { loop.exit(0); });
        struct sigaction action = {};
        action.sa_handler = &StopOnInterrupt::handle;
        sigemptyset(&action.sa_mask);
        // SA_RESTART lets system calls interrupted by the signal resume instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, &m_oldInt);
        ::sigaction(SIGTERM, &action, &m_oldTerm);
    }
    // The old handlers come back before the notifier and sockets go away, so a signal arriving
    // during teardown never reaches handle with closed descriptors.
    ~StopOnInterrupt() {
        if (!m_notifier)
            return;
        ::sigaction(SIGINT, &m_oldInt, nullptr);
        ::sigaction(SIGTERM, &m_oldTerm, nullptr);
        m_notifier.reset();
        // Resetting to -1 keeps the static descriptors from naming closed or reused numbers.
        for (int& fd : s_pipe) {
            ::close(fd);
            fd = -1;
        }
    }
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

private:
    // Only async-signal-safe calls here.
    static void handle(int) {
        const char byte = 1;
        // The result is discarded; if the write fails, the loop simply keeps running.
        [[maybe_unused]] const auto written = ::write(s_pipe[0], &byte, 1);
    }

    // Static because a signal handler has no object to reach, so only one instance at a time can
    // own these sockets.
    static inline int s_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_oldInt = {};
    struct sigaction m_oldTerm = {};
};

} // namespace

// pairloom-cli read-tags [--port PATH] [--no-prefix] [--list-ports]
//
// Opens the tag reader as the program does (the port named, else the first port that opens,
// USB ports first) and prints each ID the main screen would receive, one a line, until
// interrupted. An unplugged reader ends the command with status 1.
int runReadTagsCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    CommandLine commandLine(
        u"read-tags"_s, u"[--port PATH] [--no-prefix] [--list-ports]"_s,
        u"Opens the tag reader as the program does and prints each ID the main screen would "
        "receive, one a line, until interrupted. Without --port the first serial port that "
        "opens is used, USB ports first."_s);
    QCommandLineParser& parser = commandLine.parser();
    const QCommandLineOption portOption(u"port"_s, u"The reader's serial port."_s, u"PATH"_s);
    const QCommandLineOption noPrefixOption(u"no-prefix"_s,
                                            u"IDs without the tag's three-character prefix."_s);
    const QCommandLineOption listOption(
        u"list-ports"_s, u"Lists the serial ports and the one the program would use."_s);
    parser.addOptions({portOption, noPrefixOption, listOption});
    // A status from parse ends the command with that status before any port is touched.
    if (const auto status = commandLine.parse(args, out, err))
        return *status;
    if (!parser.positionalArguments().isEmpty())
        return commandLine.refuse(
            err, u"unexpected argument \"%1\""_s.arg(parser.positionalArguments().first()));
    const QString requested = parser.value(portOption);
    // An empty --port value is refused rather than taken as no port, which would silently fall
    // back to probing every port.
    if (parser.isSet(portOption) && requested.isEmpty())
        return commandLine.refuse(err, u"--port needs a path"_s);
    if (parser.isSet(listOption))
        return listPorts(requested, out);

    TagReader reader;
    // With an empty request, openForProgram probes the ports itself, so there is no path to name
    // and the message differs from a named port's error.
    if (!reader.openForProgram(requested)) {
        if (requested.isEmpty())
            err << "read-tags: no serial port opens" << Qt::endl;
        else
            err << "read-tags: " << requested << ": " << reader.errorString() << Qt::endl;
        return 1;
    }
    // The notice goes to err so that out carries nothing but the IDs, one a line.
    err << "Reading tags on " << reader.portPath() << "; stop with Ctrl+C." << Qt::endl;

    // The main screen, always shown, with its prefix option.
    const bool withPrefix = !parser.isSet(noPrefixOption);
    TagRouter router;
    // The visibility check always returns true, so the main screen receives every tag; an ID that
    // shownId turns empty prints nothing.
    router.setReceiver(
        TagRouter::Screen::Main, [] { return true; },
        [&](const QString& tag) {
            const QString id = TagText::shownId(tag, withPrefix);
            if (!id.isEmpty())
                out << id << Qt::endl;
        });
    // The reader hands each tag to the router, and whatever route returns goes back to the reader
    // as the taker's answer.
    reader.setTaker([&](const QString& tag) { return router.route(tag); });

    QEventLoop loop;
    QObject::connect(&reader, &TagReader::portLost, &loop, [&](const QString& path) {
        err << "read-tags: the tag reader on " << path << " was lost" << Qt::endl;
        loop.exit(1);
    });
    // Declared after the loop, so it is destroyed first and the signal handlers are restored
    // before the loop and its connections go away.
    const StopOnInterrupt stop(loop);
    const int status = loop.exec();
    // Read after the loop ends by either path, so an interrupted or lost reader still reports its
    // drops, as "1 tag" or "N tags".
    const qint64 dropped = reader.droppedTags();
    err << "read-tags: dropped " << dropped << (dropped == 1 ? " tag" : " tags")
        << " with characters outside printable ASCII" << Qt::endl;
    return status;
}
