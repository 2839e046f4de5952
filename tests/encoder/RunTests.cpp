// SPDX-License-Identifier: MIT
#include "VantlePresets/model/PresetFactory.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FinishedProcess.h"
#include "tests/support/PresetDocuments.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>

#include <csignal>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace vantle::test {
namespace {

const std::string kLadder = VANTLE_SAMPLES "/Evening Show Ladder.json";
const std::string kUplink = VANTLE_SAMPLES "/Venue Uplink.json";
const std::string kContribution = VANTLE_SAMPLES "/Remote Contribution.json";

/// A rendition and two tracks that take next to no time to encode, neither marked as default.
QByteArray smallPreset(const QByteArray &kind)
{
    const ObjectText video = videoText()
                                 .with("resolution", R"("custom")")
                                 .with("customWidth", "160")
                                 .with("customHeight", "96")
                                 .with("frameRate", "10")
                                 .with("bitRate", "102");
    const ObjectText german = audioText().with("language", R"("de")").with("trackName", R"("Deutsch")");
    return presetText(kind)
        .with("authenticate", "false")
        .with("videoSettings", list({video}))
        .with("audioSettings", list({german.with("pid", "257"), audioText().with("pid", "258")}))
        .text();
}

/// Where the socket is now.
sockaddr_in boundToLoopback(int socket)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(socket, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        throw std::system_error(errno, std::generic_category(), "bind");
    return address;
}

TEST(EncoderRun, SecretsAreMaskedInWhatTheEncoderSays)
{
    // Nobody listens on port 1: the encoder prints the address that it could not reach.
    const Finished run = runProcess({VANTLECTL, "ffmpeg", kUplink, "--run", "streamingURL=127.0.0.1:1/live",
                                     "streamKey=k3y-of-the-venue"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains("@127.0.0.1:1/live/********")) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("ffmpeg ended with exit code 1"));
    EXPECT_FALSE(run.errors.contains("k3y-of-the-venue"));
    EXPECT_FALSE(run.errors.contains("not-a-real-password"));
}

TEST(EncoderRun, SignalsEndItWithCompleteFiles)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        const TemporaryFolder folder;
        ChildProcess run({VANTLECTL, "ffmpeg", kLadder, "--run", "--json", "--output", folder.path("out")});
        const auto progress = QJsonDocument::fromJson(QByteArray::fromStdString(run.receive())).object();
        EXPECT_TRUE(progress.contains(QStringLiteral("frame")));
        for (const QJsonValue value : progress)
            EXPECT_TRUE(value.isDouble());
        ::kill(run.id(), signal);
        EXPECT_EQ(run.finish(), 0);
        EXPECT_TRUE(folder.content("out/video0/index.m3u8").endsWith("#EXT-X-ENDLIST\n"));
    }
}

TEST(EncoderRun, ADeadInputIsGivenUp)
{
    // The kernel takes the connection, and nobody ever answers.
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = boundToLoopback(server);
    ASSERT_EQ(::listen(server, 8), 0);
    const Finished run = runProcess({VANTLECTL, "ffmpeg", kLadder, "--input",
                                     "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"});
    ::close(server);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "vantlectl: --input: nothing was learnt of it in 20 seconds\n");
}

TEST(EncoderRun, APipeIsLeftToTheEncoder)
{
    const TemporaryFolder folder;
    const std::string fifo = folder.path("live");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Finished run = runProcess({VANTLECTL, "ffmpeg", kLadder, "--input", fifo});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.toStdString().starts_with("ffmpeg -hide_banner -i " + fifo + " "));
    const Finished both = runProcess({VANTLECTL, "ffmpeg", kUplink, "--input", "-", "streamKey=@-"});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_EQ(both.errors,
              "vantlectl: standard input can't be both --input and the text of \"@-\"; use @FILE\n");
}

TEST(EncoderRun, TheLengthIsWithinReason)
{
    for (const char *length : {"0", "-1", "1e400", "nan", "31536001", "soon", ""}) {
        const Finished run = runProcess({VANTLECTL, "ffmpeg", kLadder, "--duration", length});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.errors.toStdString(),
                    testing::StartsWith("vantlectl: --duration: \"" + std::string(length) +
                                        "\" is not above 0 and at most 31536000 seconds\n"));
    }
    EXPECT_TRUE(runProcess({VANTLECTL, "ffmpeg", kLadder, "--duration", "1234567.25"})
                    .output.contains(" -t 1234567.25 "));
}

/// The segments that are listed, by their names, and what else the playlist says.
struct Playlist
{
    explicit Playlist(const QByteArray &text)
    {
        for (const QByteArray &line : text.split('\n')) {
            if (line.startsWith("#EXT-X-MEDIA-SEQUENCE:"))
                first = line.mid(line.indexOf(':') + 1).toInt();
            if (line == "#EXT-X-DISCONTINUITY")
                breaks.append(static_cast<int>(segments.size()));
            else if (!line.isEmpty() && !line.startsWith('#'))
                segments.append(line);
        }
    }

    int first = -1;
    QList<int> breaks; ///< the positions of the segments that they stand before
    QList<QByteArray> segments;
};

TEST(EncoderRun, ARestartIntoTheSameFolderGoesOn)
{
    const TemporaryFolder folder;
    const std::string preset = folder.write("small.json", smallPreset("HLS"));
    QMap<std::string, QByteArray> contents;
    QMap<std::string, int> last;
    for (int run = 0; run < 3; ++run) {
        const Finished encoder = runProcess({VANTLECTL, "ffmpeg", preset, "--run", "--fast", "--duration",
                                             "7", "--output", folder.path("out")});
        ASSERT_EQ(encoder.exitCode, 0) << encoder.errors.toStdString();
        for (const std::string part : {"video0", "audio0", "audio1"}) {
            const Playlist playlist(folder.content("out/" + part + "/index.m3u8"));
            for (const QByteArray &name : playlist.segments) {
                const std::string path = part + '/' + name.toStdString();
                const QByteArray content = folder.content("out/" + path);
                EXPECT_FALSE(content.isEmpty()) << path;
                EXPECT_EQ(contents.value(path, content), content) << path << " was written twice";
                contents.insert(path, content);
            }
            EXPECT_EQ(playlist.segments.value(0).right(8),
                      QByteArray::number(playlist.first).rightJustified(5, '0') + ".ts");
            const int next = playlist.first + static_cast<int>(playlist.segments.size());
            EXPECT_GT(next, last.value(part, 0)) << "the sequence rises";
            EXPECT_TRUE(playlist.breaks.contains(last.value(part, 0) - playlist.first)) << part;
            last[part] = next;
        }
        EXPECT_TRUE(
            folder.content("out/master.m3u8").contains(R"(NAME="Deutsch",DEFAULT=YES,LANGUAGE="de")"));
        EXPECT_TRUE(
            folder.content("out/master.m3u8").contains("AVERAGE-BANDWIDTH=241500,FRAME-RATE=10.000\n"))
            << folder.content("out/master.m3u8").toStdString();
    }
}

TEST(EncoderRun, StandardInputIsReadAndItsFieldsBecomeFrames)
{
    const TemporaryFolder folder;
    folder.write("small.json", smallPreset("HLS"));
    runScript(
        folder.path(),
        "ffmpeg -v error -f lavfi -i testsrc2=size=160x96:rate=20 -f lavfi -i anullsrc=cl=stereo -t 3 "
        "-vf tinterlace=interleave_top -c:v mpeg2video -flags +ilme+ildct -b:v 2M -c:a mp2 -f mpegts - | "
        "'" VANTLECTL "' ffmpeg small.json --run --input - --output out 2>vantlectl.log");
    runScript(folder.path(), "ffmpeg -nostdin -i out/video0/index.m3u8 -vf idet -f null - 2>idet.log");
    const QString found = QString::fromUtf8(folder.content("idet.log"));
    const auto count = [&](const char *kind) {
        const QRegularExpression form(
            QStringLiteral("Multi frame detection:.* %1: *(\\d+)").arg(QLatin1StringView(kind)));
        return form.match(found).captured(1).toInt();
    };
    // Without a deinterlacer nearly all frames are found to be interlaced.
    EXPECT_GT(count("Progressive"), 2 * (count("TFF") + count("BFF")))
        << found.toStdString() << folder.content("vantlectl.log").toStdString();
}

TEST(EncoderRun, AListenersOnlyConnectionIsTheEncoders)
{
    const TemporaryFolder folder;
    const std::string sent = folder.write("sent.json", smallPreset("SRT"));
    const std::string kept = folder.write("kept.json", smallPreset("HLS"));
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const std::string port = std::to_string(ntohs(boundToLoopback(probe).sin_port));
    ::close(probe);
    const std::string parameters = "pkt_size=1316&pbkeylen=32&latency=120&passphrase=ten%2Bletters";
    ChildProcess receiver({VANTLECTL, "ffmpeg", kept, "--run", "--output", folder.path("out"), "--input",
                           "srt://:" + port + "?mode=listener&" + parameters});
    // The caller tries again until there is a listener.
    const Finished sender =
        runProcess({VANTLECTL, "ffmpeg", sent, "--run", "--duration", "4",
                    "streamingURL=srt://127.0.0.1:" + port + "?conntimeo=30000&" + parameters});
    EXPECT_EQ(sender.exitCode, 0) << sender.errors.toStdString();
    EXPECT_EQ(receiver.finish(), 0);
    EXPECT_TRUE(folder.content("out/video0/index.m3u8").endsWith("#EXT-X-ENDLIST\n"));
}

TEST(EncoderRun, ProblemsComeBeforeAnythingStarts)
{
    const Finished run =
        runProcess({VANTLECTL, "ffmpeg", kContribution, "--run", "videoSettings.0.pid=4096"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(run.errors.startsWith("vantlectl: streamKey: ")) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("\nvantlectl: videoSettings.0.pid: 4096 "));
    const TemporaryFolder folder;
    for (const auto &[output, fault] : {std::pair<std::string, std::string>("/dev/null/a", "/dev/null"),
                                        {folder.path(), folder.write("audio0", "in the way")}}) {
        const Finished nowhere =
            runProcess({VANTLECTL, "ffmpeg", kLadder, "-q", "--run", "--output", output});
        EXPECT_EQ(nowhere.exitCode, 1);
        EXPECT_EQ(nowhere.errors.toStdString(),
                  "vantlectl: " + fault + " is not a folder; --output names another folder\n");
    }
}

TEST(EncoderRun, PrintsOneLineOrOneArrayWithoutSecrets)
{
    const Finished line = runProcess({VANTLECTL, "ffmpeg", kUplink});
    EXPECT_TRUE(line.output.startsWith("ffmpeg ") && line.output.count('\n') == 1);
    const Finished array = runProcess({VANTLECTL, "ffmpeg", kUplink, "--json"});
    EXPECT_TRUE(array.output.startsWith(R"(["ffmpeg",)") && array.output.endsWith("\"]\n"));
    EXPECT_FALSE(line.output.contains("not-a-real-password"));
    EXPECT_FALSE(array.output.contains("not-a-real-password"));
    EXPECT_TRUE(
        runProcess({VANTLECTL, "ffmpeg", kUplink, "--reveal"}).output.contains("not-a-real-password"));
}

TEST(EncoderRun, AFilesChannelsAreCounted)
{
    const TemporaryFolder folder;
    const std::string stereo = folder.path("stereo.wav");
    runScript(folder.path(), "ffmpeg -v error -f lavfi -i anullsrc=cl=stereo -t 0.1 stereo.wav");
    EXPECT_EQ(runProcess({VANTLECTL, "ffmpeg", kUplink, "--input", stereo}).exitCode, 0);
    const Finished ladder = runProcess({VANTLECTL, "ffmpeg", kLadder, "--input", stereo});
    EXPECT_EQ(ladder.exitCode, 1);
    EXPECT_TRUE(ladder.errors.contains("audioSettings.1.inputChannels: the source has 2 channels"));
    const Finished missing = runProcess({VANTLECTL, "ffmpeg", kLadder, "--input", folder.path("none.wav")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.errors.contains("No such file or directory")) << missing.errors.toStdString();
    const Finished refused =
        runProcess({VANTLECTL, "ffmpeg", kLadder, "--input", "http://me:pa55@127.0.0.1:1/show?token=t0k"});
    EXPECT_TRUE(refused.errors.contains("Connection refused")) << refused.errors.toStdString();
    EXPECT_FALSE(refused.errors.contains("pa55") || refused.errors.contains("t0k"));
}

TEST(EncoderRun, AnEncoderThatIsNotInstalledIsAnError)
{
    const Finished run = runProcess({"/usr/bin/env", "PATH=/nowhere", VANTLECTL, "ffmpeg", kUplink, "--run"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains("can't run ffmpeg: ")) << run.errors.toStdString();
}

} // namespace
} // namespace vantle::test
