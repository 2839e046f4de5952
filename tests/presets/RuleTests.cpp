// SPDX-License-Identifier: MIT
#include "VantlePresets/model/Assignment.h"
#include "VantlePresets/model/RTMPVantlePreset.h"
#include "VantlePresets/model/Secrets.h"
#include "VantlePresets/model/StreamAddress.h"
#include "VantlePresets/settings/LevelFit.h"
#include "tests/support/PresetDocuments.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace vantle::test {
namespace {

using namespace Qt::StringLiterals;

TEST(LevelFit, SaysWhetherTheLevelSufficesAndWhichIsTheLowest)
{
    const ObjectText small = videoText().with("profile", R"("H264_Baseline_3_0")");
    const ObjectText hevc =
        videoText().with("codec", R"("HEVC")").with("profile", R"("HEVC_Main 10_AutoLevel")");
    const ObjectText custom = videoText().with("resolution", R"("custom")").with("customHeight", "2");
    struct Row
    {
        ObjectText video;
        bool isKnown;
        bool bitRateFits;
        std::optional<bool> sizeFits;
        std::optional<QString> lowest;
    };
    for (const Row &row : {
             Row{videoText(), true, true, true, u"4.0"_s},
             {small, true, true, false, u"4.0"_s},
             {small.with("bitRate", "60000"), true, false, false, u"5.0"_s},
             {videoText().with("bitRate", "240001"), true, false, true, {}},
             {videoText().with("profile", R"("H264_Extended_5_0")").with("bitRate", "200000"), true, false,
              true, u"automatic"_s},
             {hevc, true, true, true, u"automatic"_s},
             {hevc.with("bitRate", "240001"), true, false, true, {}},
             {hevc.with("profile", R"("H264_Main_4_0")"), false, false, {}, {}},
             {custom.with("customWidth", "9223372036854775807"), true, true, {}, {}},
             {custom.with("customWidth", "1").with("frameRate", "1e300"), true, true, {}, {}},
         }) {
        SCOPED_TRACE(row.video.text().toStdString());
        const LevelFit fit(*VideoSettings::decoded(row.video.text()));
        EXPECT_EQ(fit.isKnownProfile(), row.isKnown);
        EXPECT_EQ(fit.bitRateFits(), row.bitRateFits);
        EXPECT_EQ(fit.sizeFits(), row.sizeFits);
        EXPECT_EQ(fit.lowestLevel(), row.lowest);
    }
}

TEST(Assignments, ChangeWhatTheyNameOrSayWhyNot)
{
    const QString kControls = u"can't hold a line break or another control character"_s;
    struct Row
    {
        StreamingType type;
        QString text;
        QByteArray written; ///< a part of the document afterwards
        QString error;      ///< or why there was none
    };
    for (const Row &row : {
             Row{StreamingType::rtmp, u"portNumber=1936"_s, R"("portNumber":1936)", {}},
             {StreamingType::rtmp, u"streamingProtocol=RTSP TCP"_s, R"("streamingProtocol":"RTSP TCP")", {}},
             {StreamingType::youTube, u"streamKey=a=b c"_s, R"("streamKey":"a=b c")", {}},
             {StreamingType::hls,
              u"audioSettings.0.trackName=\u2067x\u2069"_s,
              "\"trackName\":\"\u2067x\u2069\"",
              {}},
             {StreamingType::youTube, u"isBackup=true"_s, R"("isBackup":true)", {}},
             {StreamingType::hls, u"videoSettings.0.codec=HEVC"_s, R"("codec":"HEVC")", {}},
             {StreamingType::hls, u"videoSettings.0.frameRate=29.97"_s, R"("frameRate":29.97)", {}},
             {StreamingType::hls, u"audioSettings.0.inputChannels=2, 3"_s, R"("inputChannels":[2,3])", {}},
             {StreamingType::hls, u"videoSettings.0.-"_s, R"("videoSettings":[])", {}},
             {StreamingType::rtmp,
              u"streamingProtocol=rtmp"_s,
              {},
              u"streamingProtocol: expected one of: RTMP, RTMPS, RTSP UDP, RTSP TCP"_s},
             {StreamingType::youTube, u"streamKey=a\nb"_s, {}, u"streamKey: "_s + kControls},
             {StreamingType::youTube, u"streamKey=\u0000"_s, {}, u"streamKey: "_s + kControls},
             {StreamingType::srt, u"streamingURL=a\u001b[2J"_s, {}, u"streamingURL: "_s + kControls},
             {StreamingType::srt, u"streamingURL=a\u2028"_s, {}, u"streamingURL: "_s + kControls},
             {StreamingType::hls,
              u"videoSettings.0.profile=a\u007f"_s,
              {},
              u"videoSettings.0.profile: "_s + kControls},
             {StreamingType::hls,
              u"audioSettings.0.trackName=\u0085"_s,
              {},
              u"audioSettings.0.trackName: "_s + kControls},
             {StreamingType::rtmp,
              u"portNumber=http"_s,
              {},
              u"portNumber: expected an integer from 1 to 65535"_s},
             {StreamingType::srt,
              u"portNumber=9223372036854775808"_s,
              {},
              u"portNumber: expected an integer from 1 to 65535"_s},
             {StreamingType::srt, u"portNumber=-1"_s, R"("portNumber":-1)", {}}, // advised against
             {StreamingType::rtmp, u"authenticate=1"_s, {}, u"authenticate: expected true or false"_s},
             {StreamingType::hls,
              u"videoSettings.0.frameRate=inf"_s,
              {},
              u"videoSettings.0.frameRate: expected a number"_s},
             {StreamingType::hls,
              u"videoSettings.1.pid=1"_s,
              {},
              u"videoSettings.1.pid: the list has 1 entries, counted from 0"_s},
             {StreamingType::hls,
              u"pid=1"_s,
              {},
              u"pid: no such field, or one that can't be set here; did you mean videoSettings.0.pid or "
              "audioSettings.0.pid?"_s},
             {StreamingType::hls, u"type=SRT"_s, {}, u"type: no such field, or one that can't be set here"_s},
             {StreamingType::hls, u"id=1"_s, {}, u"id: no such field, or one that can't be set here"_s},
             {StreamingType::hls,
              u"audioSettings.0.audioCodecFormatID=1"_s,
              {},
              u"audioSettings.0.audioCodecFormatID: no such field, or one that can't be set here"_s},
             {StreamingType::rtmp,
              u"videoSettings.+"_s,
              {},
              u"videoSettings.+: RTMP presets keep their renditions and tracks"_s},
             {StreamingType::rtmp,
              u"streamKey=k"_s,
              {},
              u"streamKey: not kept in the files of RTMP presets"_s},
             {StreamingType::srt,
              u"application=k"_s,
              {},
              u"application: not kept in the files of SRT presets"_s},
             {StreamingType::rtmp,
              u"authenticationLogin=me"_s,
              {},
              u"authenticationLogin: kept only while authenticate is true"_s},
         }) {
        const auto preset = makePreset(row.type, u"A"_s);
        const auto assignment = Assignment::parse(row.text);
        ASSERT_TRUE(assignment) << row.text.toStdString();
        try {
            assignment->apply(*preset);
            assignment->requireKept(*preset);
            EXPECT_EQ(row.error, QString()) << row.text.toStdString();
            const QByteArray document = preset->encoded(document::Format::compact);
            EXPECT_TRUE(document.contains(row.written)) << document.toStdString();
        } catch (const AssignmentError &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), row.error);
        }
    }
    for (const QString &text : {u"portNumber"_s, u"a b=1"_s, u"videoSettings.x.pid=1"_s,
                                u"videoSettings.+=1"_s, u"videoSettings.0.-=1"_s, u"=1"_s})
        EXPECT_FALSE(Assignment::parse(text)) << text.toStdString();
    for (const auto &[text, takesText] : {std::pair(u"streamKey=@-"_s, true),
                                          {u"portNumber=@-"_s, false},
                                          {u"videoSettings.0.profile=@-"_s, true},
                                          {u"audioSettings.+"_s, false}})
        EXPECT_EQ(Assignment::parse(text)->takesText(), takesText) << text.toStdString();
}

TEST(Secrets, OfAddressesAreMaskedOrLeftOut)
{
    struct Row
    {
        QString address, shown, without;
    };
    for (const Row &row :
         {Row{u""_s, u""_s, u""_s},
          {u"host"_s, u"host"_s, u"host"_s},
          {u"rtmp://host:1935/live"_s, u"rtmp://host:1935/live"_s, u"rtmp://host:1935/live"_s},
          {u"rtmp://me:pw@host/app/key/"_s, u"rtmp://me:********@host/app/********/"_s,
           u"rtmp://me:@host/app//"_s},
          {u"srt://[::1]:9000?passphrase=x"_s, u"srt://[::1]:9000?********"_s, u"srt://[::1]:9000?"_s},
          {u"no address at all"_s, u"********"_s, u""_s}}) {
        EXPECT_EQ(shownAddress(row.address), row.shown);
        EXPECT_EQ(addressWithoutSecrets(row.address), row.without);
    }
}

TEST(Secrets, OfPresetsAreMaskedOrLeftOutOfCopies)
{
    const auto preset = decodeAs(presetText("YouTube")
                                     .with("streamKey", R"("s3cret")")
                                     .with("authenticationPassword", R"("s3cret")")
                                     .with("streamingURL", R"("rtmp://host/app/s3cret")")
                                     .text());
    preset->setName(u"Show"_s);
    const auto shown = withMaskedSecrets(*preset);
    const auto left = std::dynamic_pointer_cast<RTMPVantlePreset>(withoutSecrets(*preset));
    for (const auto &copy : std::initializer_list<std::shared_ptr<VantlePreset>>{shown, left}) {
        EXPECT_FALSE(copy->encoded(document::Format::compact).contains("s3cret"));
        EXPECT_EQ(copy->name(), u"Show"_s);
    }
    EXPECT_EQ(left->streamKey(), QString());
    EXPECT_EQ(left->authenticationLogin(), u"login"_s);
    EXPECT_TRUE(preset->encoded(document::Format::compact).contains("s3cret"));
    for (const Field &field : preset->fields())
        EXPECT_FALSE(shownValue(*preset, field).contains(u"s3cret"_s)) << field.key().data();
}

} // namespace
} // namespace vantle::test
