// SPDX-License-Identifier: MIT
#include "VantlePresets/encoder/EncoderPlan.h"
#include "tests/support/FinishedProcess.h"
#include "tests/support/PresetDocuments.h"
#include "tests/support/QtPrinters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QVariant>

namespace vantle::test {
namespace {

using namespace Qt::StringLiterals;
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
        {goodSrt().with("portNumber", "0"), "portNumber: 0 is not a port"},
        {goodSrt().with("streamingURL", R"("")"), "streamingURL: the host is missing"},
        {goodSrt().with("streamingURL", R"("a b")"), "streamingURL: is no host and no URL"},
        {goodSrt().with("streamingURL", R"("rtmp://a")"), "streamingURL: is no address such as"},
        {goodSrt().with("streamingURL", R"("a?linger=1")"), "streamingURL: only passphrase, streamid"},
        {goodSrt().with("streamingURL", R"("a?passphrase=tooshort9")"), "streamKey: a passphrase has 10 to"},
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

TEST(EncoderPlan, SrtParametersAreOptionsWithTheirSecretsMasked)
{
    const auto preset = decodePreset(goodSrt().with("authenticate", "true").text());
    preset->setProperty("streamKey", u"ten letters"_s);
    preset->setProperty("application", u"stage 1"_s);
    const EncoderPlan plan = planEncoder(*preset);
    const QString line = shellLine(plan.maskedArguments());
    EXPECT_TRUE(line.endsWith(u"-passphrase '********' -srt_streamid '********' -latency 200000 -mode caller "
                              "-pbkeylen 16 srt://host.example:443"_s))
        << line.toStdString();
    EXPECT_THAT(plan.secrets(), ElementsAre(u"ten letters"_s, u"stage 1"_s));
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
