// SPDX-License-Identifier: MIT
#include "VantlePresets/encoder/EncoderPlan.h"
#include "VantlePresets/encoder/MasterText.h"
#include "tests/support/FinishedProcess.h"
#include "tests/support/PresetDocuments.h"
#include "tests/support/QtPrinters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QVariant>

namespace vantle::test {
namespace {

using namespace Qt::StringLiterals;
using encoder::completedMaster;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

/// A preset of the kind that can be encoded, with packet identifiers of their own.
ObjectText goodPreset(const QByteArray &kind)
{
    return presetText(kind)
        .with("streamingURL", R"("host.example/live/event")")
        .with("streamingProtocol", R"("RTMP")")
        .with("audioSettings", list({audioText(true).with("pid", "257")}));
}

ObjectText goodSrt()
{
    return goodPreset("SRT").with("streamingURL", R"("host.example")").with("authenticate", "false");
}

EncoderPlan planOf(const ObjectText &preset, const EncoderRequest &request = {})
{
    return planEncoder(*decodePreset(preset.text()), request);
}

TEST(EncoderPlan, ProblemsNameTheFieldAsSetTakesIt)
{
    const auto video = [](const char *key, const char *value) {
        return goodSrt().with("videoSettings", list({videoText().with(key, value)}));
    };
    const auto custom = [](const char *width, const char *height) {
        return goodSrt().with("videoSettings", list({videoText()
                                                         .with("resolution", R"("custom")")
                                                         .with("customWidth", width)
                                                         .with("customHeight", height)}));
    };
    const auto audio = [](const char *key, const char *value) {
        return goodSrt().with("audioSettings", list({audioText().with("pid", "257").with(key, value)}));
    };
    const auto hevc = videoText().with("codec", R"("HEVC")").with("profile", R"("HEVC_Main_AutoLevel")");
    const ObjectText hls = goodPreset("HLS");

    struct Row
    {
        ObjectText preset;
        const char *problem; ///< its beginning
    };
    const Row rows[] = {
        {video("frameRate", "0"), "videoSettings.0.frameRate: must be above 0"},
        {video("frameRate", "-25"), "videoSettings.0.frameRate: must be above 0"},
        {video("frameRate", "1e300"), "videoSettings.0.frameRate: must be above 0"},
        {video("bitRate", "0"), "videoSettings.0.bitRate: must be above 0"},
        {video("bitRate", "9223372036854775807"), "videoSettings.0.bitRate: must be above 0"},
        {video("profile", R"("HEVC_Main_AutoLevel")"), "videoSettings.0.profile: H.264 has no profile"},
        {video("profile", R"("H264_Extended_5_0")"), "videoSettings.0.profile: the encoder has no such"},
        {video("pid", "31"), "videoSettings.0.pid: 31 is not one of 32 to 8186"},
        {video("pid", "4096"), "videoSettings.0.pid: 4096 is not one"},
        {video("pid", "8187"), "videoSettings.0.pid: 8187 is not one"},
        {custom("0", "180"), "videoSettings.0.customWidth: 0 pixels are too few"},
        {custom("320", "181"), "videoSettings.0.customHeight: 181 is odd"},
        {custom("16384", "16384"), "videoSettings.0: a picture this large"},
        {custom("9223372036854775806", "2"), "videoSettings.0: a picture this large"},
        {goodSrt().with("videoSettings", "[]"), "videoSettings: there is no video"},
        {audio("pid", "256"), "audioSettings.0.pid: 256 is taken by videoSettings.0"},
        {audio("inputChannels", "[]"), "audioSettings.0.inputChannels: AAC carries 1 to 8 or 16 channels"},
        {audio("inputChannels", "[0,1,2,3,4,5,6,7,8]"), "audioSettings.0.inputChannels: AAC carries"},
        {audio("inputChannels", "[-1]"), "audioSettings.0.inputChannels: channels are counted from 0"},
        {audio("inputChannels", "[0,32]"), "audioSettings.0.inputChannels: the source has 32 channels"},
        {audio("sampleRate", "50000"), "audioSettings.0.sampleRate: AAC has no sample rate of 50000"},
        {audio("bitRate", "0"), "audioSettings.0.bitRate: must be above 0"},
        {audio("bitRate", "600"), "audioSettings.0.bitRate: must be above 0 and at most 529"},
        {goodSrt().with("portNumber", "0"), "portNumber: 0 is not a port, which is 1 to 65535"},
        {goodSrt().with("streamingURL", R"("h:70000")"), "streamingURL: 70000 is not a port"},
        {goodSrt().with("streamingURL", R"("")"), "streamingURL: the host is missing"},
        {goodSrt().with("streamingURL", R"("a b")"), "streamingURL: is no host and no URL"},
        {goodSrt().with("streamingURL", R"("rtmp://a")"), "streamingURL: is no address such as"},
        {goodSrt().with("streamingURL", R"("srt://:9000")"), "streamingURL: the host is missing; an address"},
        {goodSrt().with("streamingURL", R"("a?latency=200000")"),
         "streamingURL: latency is 0 to 10000 milli"},
        {goodSrt().with("streamingURL", R"("a?mode=server")"),
         "streamingURL: mode is one of caller, listener"},
        {goodSrt().with("streamingURL", R"("a?pbkeylen=20")"), "streamingURL: pbkeylen is one of 0, 16"},
        {goodSrt().with("streamingURL", R"("a?pkt_size=1457")"), "streamingURL: pkt_size is 188 to 1456"},
        {goodSrt().with("streamingURL", R"("a?tlpktdrop=maybe")"), "streamingURL: tlpktdrop is 1 or 0"},
        {goodSrt().with("streamingURL", R"("a?passphrase=tooshort9")"),
         "streamingURL: a passphrase has 10 to"},
        {goodSrt().with("streamingURL", R"("a?streamid=a%0Ab")"), "streamingURL: holds control characters"},
        {goodSrt().with("authenticate", "true"), "streamKey: is the passphrase"},
        {goodPreset("RTMP").with("videoSettings", list({hevc})),
         "videoSettings.0.codec: FLV carries no HEVC"},
        {goodPreset("RTMP").with("videoSettings", list({videoText(), videoText()})),
         "videoSettings.1: FLV carries one video stream, this preset has 2"},
        {goodPreset("Wowza").with("audioSettings", list({audioText(), audioText(), audioText()})),
         "audioSettings.1: FLV carries one audio stream, this preset has 3"},
        {goodPreset("Wowza").with("streamingURL", R"("host/live")"), "streamKey: Wowza files keep no stream"},
        {goodPreset("RTMP").with("streamingURL", R"("srt://host/a/b")"),
         "streamingURL: srt does not go with"},
        {goodPreset("RTMP").with("authenticationLogin", R"("")"), "authenticationLogin: is missing"},
        {goodPreset("RTMP").with("authenticationPassword", R"("a/b")"), "authenticationPassword: an RTMP"},
        {goodPreset("YouTube").with("streamKey", R"("")"), "streamKey: the stream key is missing"},
        {goodPreset("YouTube").with("streamKey", R"("a\nb")"), "streamKey: holds control characters"},
    };
    for (const Row &row : rows) {
        const EncoderPlan plan = planOf(row.preset);
        std::vector<std::string> problems;
        for (const QString &problem : plan.problems())
            problems.push_back(problem.toStdString());
        EXPECT_THAT(problems, ElementsAre(StartsWith(row.problem)));
        EXPECT_TRUE(plan.arguments().isEmpty()) << row.problem;
    }
}

TEST(EncoderPlan, APushToAServiceIsOneRenditionAndOneTrack)
{
    EncoderRequest request;
    request.setOutput(u"https://up.example/a?file="_s);
    const ObjectText preset = goodPreset("HLS");
    EXPECT_TRUE(shellLine(planOf(preset, request).arguments()).contains(u" -hls_time 2 "_s));
    EXPECT_THAT(
        planOf(preset.with("videoSettings", list({videoText(), videoText().with("pid", "258")})), request)
            .problems(),
        ElementsAre(u"videoSettings.1: HLS push carries one video stream, this preset has 2"_s));
    request.setOutput(u"https://up.example/a?token=1"_s);
    EXPECT_THAT(planOf(preset, request).problems(), testing::SizeIs(1));
}

TEST(EncoderPlan, SharedIdentifiersDoNotMatterWhereEachStreamHasItsOwnFile)
{
    const ObjectText preset = presetText("HLS");
    EXPECT_THAT(planOf(preset).problems(), IsEmpty());
    EXPECT_THAT(planOf(preset).arguments(), testing::Contains(u"1:256"_s));
}

TEST(EncoderPlan, AFilesOwnChannelsCount)
{
    const ObjectText preset =
        goodSrt().with("audioSettings", list({audioText().with("pid", "257").with("inputChannels", "[5]")}));
    EncoderRequest request;
    request.setInput(u"show.mov"_s);
    request.setInputChannels(6);
    EXPECT_THAT(planOf(preset, request).problems(), IsEmpty());
    request.setInputChannels(5);
    EXPECT_THAT(planOf(preset, request).problems(),
                ElementsAre(u"audioSettings.0.inputChannels: the source has 5 channels, counted from 0, and "
                            "no channel 5"_s));
}

/// The last argument is where the stream goes.
TEST(EncoderPlan, WhereItGoesAndWhatOfItIsSecret)
{
    struct Row
    {
        ObjectText preset;
        const char *output;
        const char *revealed;
        const char *masked;
    };
    const ObjectText rtmp = goodPreset("RTMP").with("authenticate", "false");
    const ObjectText youTube = goodPreset("YouTube").with("authenticate", "false");
    const Row rows[] = {
        {rtmp, "", "rtmp://host.example:443/live/event", "rtmp://host.example:443/live/********"},
        {rtmp.with("streamingURL", R"("rtmp://h:1936/a/i/k?t=1")"), "", "rtmp://h:1936/a/i/k?t=1",
         "rtmp://h:1936/a/i/********?********"},
        {rtmp, "rtmps://other:1/x/y", "rtmps://other:1/x/y", "rtmps://other:1/x/********"},
        {goodPreset("RTMP"), "", "rtmp://login:password@host.example:443/live/event",
         "rtmp://login:********@host.example:443/live/********"},
        {goodPreset("Wowza")
             .with("streamingProtocol", R"("RTSP TCP")")
             .with("authenticationPassword", R"("a/b")"),
         "", "rtsp://login:a%2Fb@host.example:443/live/event",
         "rtsp://login:********@host.example:443/live/********"},
        {youTube.with("streamingURL", R"("")"), "", "rtmp://a.rtmp.youtube.com:443/app/key",
         "rtmp://a.rtmp.youtube.com:443/app/********"},
        {goodSrt(), "", "srt://host.example:443", "srt://host.example:443"},
        {goodSrt(), "srt://[::1]:9000", "srt://[::1]:9000", "srt://[::1]:9000"},
        {goodPreset("HLS"), "out/", "./out/%v/index.m3u8", "./out/%v/index.m3u8"},
        {goodPreset("HLS"), "https://me:pass@up.example/a", "https://me:pass@up.example/a/%v/index.m3u8",
         "https://me:********@up.example/a/%v/index.m3u8"},
        {goodPreset("HLS"), "https://a.upload.youtube.com/http_upload_hls?cid=k3y&copy=0&file=",
         "https://a.upload.youtube.com/http_upload_hls?cid=k3y&copy=0&file=index.m3u8",
         "https://a.upload.youtube.com/http_upload_hls?********file=index.m3u8"},
    };
    for (const Row &row : rows) {
        EncoderRequest request;
        request.setOutput(QString::fromLatin1(row.output));
        const EncoderPlan plan = planOf(row.preset, request);
        ASSERT_THAT(plan.problems(), IsEmpty()) << row.revealed;
        EXPECT_EQ(plan.arguments().last(), QString::fromLatin1(row.revealed));
        EXPECT_EQ(plan.maskedArguments().last(), QString::fromLatin1(row.masked));
    }
}

/// What stands before the filters: how the source is read.
TEST(EncoderPlan, HowAnInputIsReadAndWhatOfItIsSecret)
{
    struct Row
    {
        const char *input;
        const char *read; ///< without the program's name
        const char *secrets;
    };
    const Row rows[] = {
        {"show.mov", "-re -i show.mov", ""},
        {"-", "-i -", ""},
        {"pipe:0", "-i pipe:0", ""},
        {"udp://@239.0.0.1:1234?a=1", "-i 'udp://@239.0.0.1:1234?********'", "a=1"},
        {"https://u:p:w@h/a@b.m3u8?t=1&u=/2", "-re -i 'https://u:********@h/a@b.m3u8?********'",
         "t=1&u=/2 p:w"},
        {"RTMP://h/live/k3y", "-i 'RTMP://h/live/********'", "k3y"},
        {"rtsp://cam/stream", "-i rtsp://cam/stream", ""},
        {"srt://h:9000", "-mode caller -i srt://h:9000", ""},
        {"srt://:9000?mode=listener&latency=120&pbkeylen=24&payloadsize=1316&fc=8192&enforcedencryption=false"
         "&conntimeo=5000&transtype=live&passphrase=a%2Bb+c%25defg&streamid=%23!::r=a,m=publish",
         "-passphrase '********' -srt_streamid '********' -latency 120000 -mode listener -pbkeylen 24 "
         "-pkt_size "
         "1316 -connect_timeout 5000 -enforced_encryption 0 -ffs 8192 -transtype live -i srt://:9000",
         "#!::r=a,m=publish a+b+c%defg"},
        {"srt://:9000", "",
         "--input: the host is missing; an address that waits for a caller says mode=listener"},
        {"srt://h", "", "--input: is no address such as srt://host:9000"},
    };
    for (const Row &row : rows) {
        EncoderRequest request;
        request.setInput(QString::fromLatin1(row.input));
        const EncoderPlan plan = planOf(goodSrt(), request);
        const QStringList arguments = plan.maskedArguments();
        const QString read = shellLine(arguments.mid(2, arguments.indexOf(u"-filter_complex"_s) - 2));
        EXPECT_EQ(read, QString::fromLatin1(row.read));
        EXPECT_EQ((plan.problems() + plan.secrets()).join(u' '), QString::fromLatin1(row.secrets));
        EXPECT_EQ(arguments.filter(u"bwdif=mode=send_field:deint=interlaced,"_s).size(), *row.read ? 1 : 0);
    }
}

TEST(EncoderPlan, SrtParametersAreOptionsWithTheirSecretsMasked)
{
    const auto preset = decodePreset(goodSrt().with("authenticate", "true").text());
    preset->setProperty("streamKey", u"ten letters"_s);
    preset->setProperty("application", u"stage 1"_s);
    const EncoderPlan plan = planEncoder(*preset);
    const QString line = shellLine(plan.maskedArguments());
    EXPECT_TRUE(line.endsWith(u"-passphrase '********' -srt_streamid '********' -latency 200000 -mode caller "
                              "-pbkeylen 16 -pkt_size 1316 -linger 5 srt://host.example:443"_s))
        << line.toStdString();
    EXPECT_THAT(plan.secrets(), ElementsAre(u"ten letters"_s, u"stage 1"_s));

    const EncoderPlan other = planOf(goodSrt().with(
        "streamingURL", R"("srt://:9000?mode=listener&latency=300&passphrase=&maxbw=-1&x=1")"));
    EXPECT_TRUE(
        shellLine(other.arguments())
            .endsWith(u"-latency 300000 -mode listener -pkt_size 1316 -maxbw -1 -linger 5 srt://:9000"_s));
    EXPECT_THAT(other.notes(),
                testing::Contains(u"streamingURL: a parameter that the encoder does not know is "
                                  "left out"_s));
}

TEST(EncoderPlan, OneTrackOfAGroupIsTheDefault)
{
    const struct
    {
        bool marked[3];
        const char *map;
    } rows[] = {
        {{false, false, false}, "0"}, {{true, false, false}, "0"}, {{false, true, false}, "1"},
        {{false, true, true}, "1"},   {{true, true, true}, "0"},
    };
    for (const auto &row : rows) {
        std::vector<ObjectText> tracks;
        for (const bool marked : row.marked)
            tracks.push_back(audioText(marked));
        const QStringList arguments =
            planOf(goodPreset("HLS").with("audioSettings", list(tracks))).arguments();
        QStringList defaults;
        for (const QString &entry : arguments[arguments.indexOf(u"-var_stream_map"_s) + 1].split(u' ')) {
            if (entry.contains(u"default:yes"_s))
                defaults.append(entry.sliced(2, 1));
        }
        EXPECT_THAT(defaults, ElementsAre(QString::fromLatin1(row.map)));
        EXPECT_EQ(arguments[arguments.indexOf("-disposition:a:"_L1 + defaults.value(0)) + 1], u"default"_s);
        EXPECT_EQ(arguments.count(u"default"_s), 1);
    }
}

TEST(EncoderPlan, TheMasterPlaylistGetsWhatTheEncoderLeavesOut)
{
    const auto track = [](const char *name, const char *language) {
        return audioText().with("trackName", name).with("language", language);
    };
    const auto preset = decodePreset(
        goodPreset("HLS")
            .with("videoSettings",
                  list({videoText(), videoText().with("frameRate", "29.97").with("bitRate", "800")}))
            .with("audioSettings",
                  list({track(R"("Main")", R"("en")"), track(R"("Main")", R"("de")").with("bitRate", "64"),
                        track(R"("Say \"hi\",\nyou")", R"("de")"),
                        track(R"("")", R"("fr")").with("inputChannels", "[0]").with("isDefault", "true")}))
            .text());
    // As ffmpeg 5.1 writes it, with a line and a rendition of somebody else's.
    const QByteArray written =
        "#EXTM3U\n#EXT-X-VERSION:6\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"group_audio\",NAME=\"audio_2\",DEFAULT=NO,LANGUAGE=\"en\","
        "URI=\"audio0/index.m3u8\"\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"group_audio\",NAME=\"audio_3\",DEFAULT=NO,LANGUAGE=\"de\","
        "URI=\"audio1/index.m3u8\"\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"group_audio\",NAME=\"audio_4\",DEFAULT=NO,LANGUAGE=\"de\","
        "URI=\"audio2/index.m3u8\"\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"group_audio\",NAME=\"audio_5\",DEFAULT=YES,LANGUAGE=\"fr\","
        "URI=\"audio3/index.m3u8\"\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=1,RESOLUTION=1920x1080,CODECS=\"avc1.4d4028,mp4a.40.2\",AUDIO=\"group_"
        "audio\"\n"
        "video0/index.m3u8\n\n#EXT-X-STREAM-INF:BANDWIDTH=2\nvideo1/index.m3u8\n\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=3\nvideo9/index.m3u8\n#X-OTHER:NAME=\"a\"\n";
    const QByteArray complete =
        "#EXTM3U\n#EXT-X-VERSION:6\n#EXT-X-INDEPENDENT-SEGMENTS\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"group_audio\",NAME=\"Main\",DEFAULT=NO,LANGUAGE=\"en\","
        "URI=\"audio0/index.m3u8\",AUTOSELECT=YES,CHANNELS=\"2\"\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"group_audio\",NAME=\"Main 2\",DEFAULT=NO,LANGUAGE=\"de\","
        "URI=\"audio1/index.m3u8\",AUTOSELECT=YES,CHANNELS=\"2\"\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"group_audio\",NAME=\"Say 'hi', you\",DEFAULT=NO,LANGUAGE=\"de\","
        "URI=\"audio2/index.m3u8\",AUTOSELECT=NO,CHANNELS=\"2\"\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"group_audio\",NAME=\"fr\",DEFAULT=YES,LANGUAGE=\"fr\","
        "URI=\"audio3/index.m3u8\",AUTOSELECT=YES,CHANNELS=\"1\"\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=5090800,RESOLUTION=1920x1080,CODECS=\"avc1.4d4028,mp4a.40.2\","
        "AUDIO=\"group_audio\",AVERAGE-BANDWIDTH=4859400,FRAME-RATE=30.000\n"
        "video0/"
        "index.m3u8\n\n#EXT-X-STREAM-INF:BANDWIDTH=1020800,AVERAGE-BANDWIDTH=974400,FRAME-RATE=29.970\n"
        "video1/index.m3u8\n\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=3\nvideo9/index.m3u8\n#X-OTHER:NAME=\"a\"\n";
    EXPECT_EQ(completedMaster(*preset, written), complete);
    EXPECT_EQ(completedMaster(*preset, complete), complete);
    EXPECT_EQ(completedMaster(*preset, "no playlist"), "no playlist");
}

TEST(EncoderPlan, AShellReadsThePrintedLineAsTheArguments)
{
    EncoderRequest request;
    request.setInput(u"it's $HOME/\"a\" `b` \\ *.mov"_s);
    request.setInputChannels(2);
    const QStringList arguments = planOf(goodSrt(), request).arguments();
    const std::string line = shellLine(arguments).toStdString();
    const Finished shell = runProcess({"/bin/sh", "-c", "printf '%s\\n' " + line});
    EXPECT_EQ(QString::fromUtf8(shell.output), arguments.join(u'\n') + u'\n');
}

TEST(EncoderPlan, WhatDoesNotReachTheStreamIsNoted)
{
    const QStringList notes =
        planOf(goodPreset("Wowza")
                   .with("streamingProtocol", R"("RTMPS")")
                   .with("videoSettings", list({videoText().with("profile", R"("H264_Main_3_0")")})))
            .notes();
    QStringList fields;
    for (const QString &note : notes)
        fields.append(note.section(u':', 0, 0));
    EXPECT_THAT(fields, ElementsAre(u"streamingURL"_s, u"videoSettings.0.profile"_s, u"bitsPerSample"_s,
                                    u"trackName"_s, u"language"_s, u"pid"_s));
}

} // namespace
} // namespace vantle::test
