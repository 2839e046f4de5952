// SPDX-License-Identifier: MIT
#include "VantlePresets/advice/Advice.h"
#include "tests/support/PresetDocuments.h"
#include "tests/support/SecretDocuments.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vantle::test {
namespace {

using namespace Qt::StringLiterals;

// A document of each kind on which there is no advice.

ObjectText youTube()
{
    return presetText("YouTube")
        .with("streamingURL", R"("a.rtmps.youtube.com")")
        .with("isBackup", "false")
        .with("application", R"("live2")");
}

ObjectText facebook()
{
    return presetText("Facebook")
        .with("streamingURL", R"("live-api-s.facebook.com")")
        .with("application", R"("rtmp")");
}

ObjectText srt()
{
    return presetText("SRT").with("audioSettings", list({audioText(true).with("pid", "257")}));
}

ObjectText withVideo(const ObjectText &preset, const QByteArray &key, const QByteArray &value)
{
    return preset.with("videoSettings", list({videoText().with(key, value)}));
}

ObjectText withAudio(const ObjectText &preset, const QByteArray &key, const QByteArray &value)
{
    return preset.with("audioSettings", list({audioText(true).with("pid", "257").with(key, value)}));
}

QByteArray lineOf(const Advice &advice)
{
    return (adviceSeverities().text(advice.severity) + " "_L1 + advice.place + ": "_L1 + advice.text)
        .toUtf8();
}

TEST(Advice, EveryMistakeIsToldOnceWithItsPlaceAndWhatWouldBeRight)
{
    const ObjectText rtmp = presetText("RTMP");
    const ObjectText wowza = presetText("Wowza");
    const ObjectText hls = presetText("HLS");
    const ObjectText backup = youTube().with("streamingURL", R"("b.rtmps.youtube.com")");
    const ObjectText plain = youTube().with("streamingProtocol", R"("RTMP")");
    const ObjectText custom = videoText().with("resolution", R"("custom")").with("customHeight", "480");
    const ObjectText hevc =
        videoText().with("codec", R"("HEVC")").with("profile", R"("HEVC_Main_AutoLevel")");
    const ObjectText second = audioText().with("pid", "258").with("trackName", R"("Second")");
    const auto url = [](const ObjectText &preset, const QByteArray &text) {
        return preset.with("streamingURL", '"' + text + '"');
    };
    const auto channels = [](int count) -> QByteArray {
        return "[0" + QByteArray(",1").repeated(count - 1) + "]";
    };
    struct Row
    {
        ObjectText document;
        QByteArray line; ///< "" for none
    };
    for (const Row &row : std::initializer_list<Row>{
             // what reads as a first case
             {youTube().with("type", R"("Youtube")"),
              "error type: is no known kind and reads as HLS, so that the next save drops server and key; "
              "the nearest is YouTube"},
             {youTube().with("type", R"("Twitch TV")"),
              "error type: is no known kind and reads as HLS, so that the next save drops server and key; "
              "expected one of: HLS, YouTube, RTMP, Wowza, Facebook, SRT"},
             {rtmp.with("streamingProtocol", R"("rtmps")"),
              "error streamingProtocol: is no known protocol and reads as RTMP; the nearest is RTMPS"},
             {youTube().with("streamingProtocol", R"("rtmps")"),
              "error streamingProtocol: is no known protocol and reads as RTMP; the nearest is RTMPS"},
             {wowza.with("streamingProtocol", R"("WebRTC, of course")"),
              "error streamingProtocol: is no known protocol and reads as RTMP; expected one of: RTMP, "
              "RTMPS, RTSP UDP, RTSP TCP"},
             {withVideo(rtmp, "profile", R"("H264_Hihg_4_1")"),
              "error videoSettings[0].profile: H.264 has no profile of this name; the nearest is "
              "H264_High_4_1"},
             {withVideo(hls, "profile", R"("H264_Foo")"),
              "error videoSettings[0].profile: H.264 has no profile of this name; the usual one is "
              "H264_Main_AutoLevel"},
             {withVideo(hls, "codec", R"("HEVC")"), "error videoSettings[0].profile: HEVC has no profile of "
                                                    "this name; the nearest is HEVC_Main_AutoLevel"},
             // connection
             {url(rtmp, ""), "error streamingURL: the server's host or URL is missing"},
             {url(rtmp, "two words"),
              "error streamingURL: is no host and no URL such as rtmp://host:1935/live"},
             {url(rtmp, "rtmp://host/live"),
              "error streamingURL: begins with another scheme than that of RTMPS, the preset's protocol"},
             {url(rtmp, R"(two\nlines)"),
              "error streamingURL: is no host and no URL such as rtmp://host:1935/live"},
             {url(rtmp, R"(a\u007f)"),
              "error streamingURL: holds a line break or another control character, which can't be sent"},
             {youTube().with("streamKey", R"("a\u0085b")"),
              "error streamKey: holds a line break or another control character, which can't be sent"},
             {rtmp.with("portNumber", "99999"), "error portNumber: a port is 1 to 65535"},
             {rtmp.with("portNumber", "0"), "error portNumber: a port is 1 to 65535"},
             {url(rtmp, "host:70000"), "error streamingURL: a port is 1 to 65535"},
             {rtmp.with("authenticationLogin", R"("")"),
              "error authenticationLogin: is missing; a server that asks wants login and password"},
             {rtmp.with("authenticationLogin", '"' + QByteArray(50, 'x') + '"'),
              "warning authenticationLogin: is longer than 49 bytes, of which ffmpeg sends the first 49"},
             {rtmp.with("authenticationPassword", R"("")"),
              "error authenticationPassword: is missing; a server that asks wants login and password"},
             {rtmp.with("authenticationPassword", R"("a%40b")"),
              "warning authenticationPassword: holds a blank or one of %+&/, which encoders read differently "
              "in an address"},
             {url(rtmp, "rtmps://me:pass@host:1/live"), ""},
             {url(rtmp, "rtmps://me:pass%40@host/live"), "warning streamingURL: holds a blank or one of %+, "
                                                         "which encoders read differently in an address"},
             {url(wowza, "rtsp://me:pass%40@host/live").with("streamingProtocol", R"("RTSP TCP")"), ""},
             // services
             {youTube(), ""},
             {url(youTube(), "RTMPS://A.rtmps.youtube.com:443"), ""},
             {url(youTube(), "rtmps://a.rtmps.youtube.com/live2").with("application", R"("")"), ""},
             {url(plain, "a.rtmp.youtube.com").with("portNumber", "1935"), ""},
             {backup.with("application", R"("live2?backup=1")").with("isBackup", "true"), ""},
             {url(youTube(), "a.rtmp.youtube.com"),
              "error streamingURL: YouTube's host for RTMPS is a.rtmps.youtube.com"},
             {plain.with("portNumber", "1935"),
              "error streamingURL: YouTube's host for RTMP is a.rtmp.youtube.com"},
             {youTube().with("portNumber", "1935"), "error portNumber: YouTube's port for RTMPS is 443"},
             {url(youTube(), "a.rtmps.youtube.com:1935"),
              "error streamingURL: YouTube's port for RTMPS is 443"},
             {youTube().with("streamingProtocol", R"("RTSP TCP")"),
              "error streamingProtocol: YouTube takes RTMPS or RTMP only"},
             {url(youTube(), ""), "warning streamingURL: is empty; YouTube's host is a.rtmps.youtube.com"},
             {url(youTube(), "relay.example.com"),
              "warning streamingURL: is none of YouTube's known hosts; it hands out a.rtmps.youtube.com"},
             {url(youTube(), "127.0.0.1").with("portNumber", "19350"), ""},
             {url(youTube(), "relay.example.com:1936").with("application", R"("in")"),
              "warning streamingURL: is none of YouTube's known hosts; it hands out a.rtmps.youtube.com"},
             {youTube().with("portNumber", "99999"),
              "error portNumber: a port is 1 to 65535; YouTube's for RTMPS is 443"},
             {plain.with("streamingURL", R"("a.rtmp.youtube.com:0")"),
              "error streamingURL: a port is 1 to 65535; YouTube's for RTMP is 1935"},
             {url(youTube(), "127.0.0.1:0"), "error streamingURL: a port is 1 to 65535"},
             {url(facebook(), "x.example.com:1935"),
              "warning streamingURL: is none of Facebook's known hosts; it hands out "
              "live-api-s.facebook.com\nerror streamingURL: Facebook's port for RTMPS is 443"},
             {youTube().with("application", R"("live")"),
              "error application: YouTube's application is live2"},
             {url(youTube(), "rtmps://a.rtmps.youtube.com/live2/abcd"),
              "error streamingURL: has a path that comes before the application; YouTube's application is "
              "live2"},
             {backup, "warning application: YouTube's backup host takes the application live2?backup=1"},
             {youTube().with("application", R"("live2?backup=1")"),
              "warning application: backup=1 belongs to YouTube's backup host, b.rtmps.youtube.com"},
             {backup.with("application", R"("live2?backup=1")"),
              "warning isBackup: YouTube's main stream does not go to the backup host, b.rtmps.youtube.com"},
             {youTube().with("isBackup", "true"), "warning isBackup: YouTube's backup stream goes to "
                                                  "b.rtmps.youtube.com with the application live2?backup=1"},
             {youTube().with("streamKey", R"("")"), "error streamKey: YouTube's stream key is missing"},
             {youTube().with("streamKey", R"("abcd-efgh ")"),
              "warning streamKey: holds a blank or one of %+&/, which encoders read differently in an "
              "address"},
             {url(rtmp, "rtmps://a.rtmp.youtube.com/live2"),
              "error streamingURL: YouTube's host for RTMPS is a.rtmps.youtube.com"},
             {url(rtmp, "a.rtmps.youtube.com/live2/key").with("audioSettings", "[]"),
              "error audioSettings: YouTube takes no stream without sound; add a track"},
             {facebook(), ""},
             {facebook().with("streamKey", R"("123?s_bl=1&s_ps=1&a=Abc")"), ""},
             {facebook().with("streamingProtocol", R"("RTMP")"),
              "error streamingProtocol: Facebook takes RTMPS only"},
             {facebook().with("portNumber", "1935"), "error portNumber: Facebook's port for RTMPS is 443"},
             {url(facebook(), "rtmp-api.facebook.com"),
              "warning streamingURL: names a host that Facebook no longer hands out; today's is "
              "live-api-s.facebook.com"},
             {facebook().with("application", R"("live2")"),
              "error application: Facebook's application is rtmp"},
             // renditions
             {youTube().with("videoSettings", "[]"),
              "error videoSettings: there is no video rendition to send"},
             {withVideo(youTube(), "frameRate", "-5"), "error videoSettings[0].frameRate: must be above 0"},
             {withVideo(youTube(), "frameRate", "120"),
              "error videoSettings[0].frameRate: YouTube takes at most 60 frames per second"},
             {withVideo(youTube(), "bitRate", "0"), "error videoSettings[0].bitRate: must be above 0 kbit/s"},
             {withVideo(youTube(), "bitRate", "10001"),
              "warning videoSettings[0].bitRate: YouTube advises 10000 kbit/s for H.264 of 1080p30"},
             {withVideo(youTube(), "bitRate", "10000"), ""},
             {withVideo(youTube(), "bitRate", "200000"),
              "warning videoSettings[0].bitRate: YouTube advises 10000 kbit/s for H.264 of 1080p30"},
             {youTube().with("videoSettings", list({hevc.with("bitRate", "8001")})),
              "warning videoSettings[0].bitRate: YouTube advises 3000 to 8000 kbit/s for HEVC of "
              "1080p30\nwarning videoSettings[0].codec: HEVC over RTMP takes an encoder and a server of the "
              "enhanced protocol, such as ffmpeg 6.1; H.264 goes everywhere"},
             {withVideo(facebook(), "bitRate", "6001"),
              "warning videoSettings[0].bitRate: Facebook advises 3000 to 6000 kbit/s for H.264 of 1080p30"},
             {withVideo(facebook(), "resolution", R"("2560 x 1440")"),
              "warning videoSettings[0].resolution: Facebook names no bit rate for so large a picture; 1080 "
              "lines are its most"},
             {facebook().with("videoSettings", list({hevc})),
              "error videoSettings[0].codec: Facebook takes H.264 only"},
             {rtmp.with("videoSettings", list({hevc})),
              "warning videoSettings[0].codec: HEVC over RTMP takes an encoder and a server of the enhanced "
              "protocol, such as ffmpeg 6.1; H.264 goes everywhere"},
             {facebook().with("videoSettings", list({videoText(), videoText()})),
              "error videoSettings[1]: Facebook takes one video rendition in a stream"},
             {rtmp.with("videoSettings", list({videoText(), videoText()})),
              "warning videoSettings[1]: RTMP carries one video rendition, unless both sides know version 2 "
              "of the enhanced protocol"},
             {wowza.with("streamingProtocol", R"("RTSP UDP")")
                  .with("videoSettings", list({hevc, videoText()})),
              ""},
             {withVideo(hls, "profile", R"("H264_Main_3_1")"),
              "warning videoSettings[0].profile: the level is too low for this frame size, frame rate or bit "
              "rate; H264_Main_4_0 would do"},
             {withVideo(hls, "frameRate", "1e300"),
              "error videoSettings[0]: no level of H.264 reaches such a frame size and rate\nwarning "
              "videoSettings[0].frameRate: HLS has at most 60 frames per second"},
             {withVideo(hls, "bitRate", "250000"),
              "warning videoSettings[0].profile: the level is too low for this frame size, frame rate or bit "
              "rate, and so is every other"},
             {hls.with("videoSettings", list({hevc.with("bitRate", "250000")})),
              "warning videoSettings[0].bitRate: the profile allows at most 240000 kbit/s"},
             {hls.with("videoSettings", list({custom})),
              "error videoSettings[0].customWidth: a picture has at least one pixel each way"},
             {hls.with("videoSettings", list({custom.with("customWidth", "853")})),
              "error videoSettings[0].customWidth: H.264 pictures with 4:2:0 samples have even sides"},
             {hls.with("videoSettings", list({videoText(), custom.with("customWidth", "854")})), ""},
             {hls.with("videoSettings", list({videoText(), custom.with("customWidth", "640")})),
              "warning videoSettings[1].resolution: the renditions of a ladder have one aspect ratio, that "
              "of the first"},
             {withVideo(hls, "frameRate", "120"),
              "warning videoSettings[0].frameRate: HLS has at most 60 frames per second"},
             {withVideo(srt(), "bitRate", "100000"), ""},
             // tracks
             {youTube().with("audioSettings", "[]"),
              "error audioSettings: YouTube takes no stream without sound; add a track"},
             {youTube().with("audioSettings", list({audioText(true), audioText()})),
              "error audioSettings[1]: YouTube takes one audio track"},
             {facebook().with("audioSettings", list({audioText(true), audioText()})),
              "error audioSettings[1]: Facebook takes one audio track"},
             {rtmp.with("audioSettings", list({audioText(true), audioText()})),
              "warning audioSettings[1]: RTMP carries one audio track, unless both sides know version 2 of "
              "the enhanced protocol"},
             {rtmp.with("audioSettings", "[]"), ""},
             {withAudio(youTube(), "sampleRate", "96000"),
              "warning audioSettings[0].sampleRate: YouTube advises 44100 or 48000 Hz"},
             {withAudio(youTube(), "bitRate", "192"),
              "warning audioSettings[0].bitRate: 128 kbit/s is what YouTube advises, 160 at most"},
             {withAudio(youTube(), "inputChannels", channels(4)),
              "warning audioSettings[0].inputChannels: YouTube takes mono, stereo or 5.1"},
             {withAudio(youTube(), "inputChannels", channels(6)), ""},
             {withAudio(facebook(), "inputChannels", "[0]"),
              "warning audioSettings[0].inputChannels: Facebook takes stereo"},
             {withAudio(facebook(), "bitRate", "257"),
              "warning audioSettings[0].bitRate: 128 kbit/s is what Facebook advises, 256 at most"},
             {withAudio(srt(), "inputChannels", "[]"),
              "error audioSettings[0].inputChannels: a track takes at least one source channel"},
             {withAudio(srt(), "inputChannels", "[-1]"),
              "error audioSettings[0].inputChannels: source channels are counted from 0"},
             {withAudio(srt(), "bitRate", "-1"), "error audioSettings[0].bitRate: must be above 0 kbit/s"},
             {withAudio(srt(), "sampleRate", "0"), "error audioSettings[0].sampleRate: must be above 0 Hz"},
             {withAudio(hls, "inputChannels", "[0]"),
              "warning audioSettings: one track has to be stereo, on which HLS players count"},
             {withAudio(hls, "bitRate", "192"),
              "warning audioSettings[0].bitRate: HLS has 32 to 160 kbit/s for stereo"},
             {hls.with("audioSettings", list({audioText(true), second})), ""},
             {hls.with("audioSettings", list({audioText(true), second.with("isDefault", "true")})),
              "warning audioSettings[1].isDefault: one track of a group is the default"},
             {hls.with("audioSettings", list({audioText(true), second.with("language", R"("")")})),
              "warning audioSettings[1].language: tracks to choose from each name a language"},
             {hls.with("audioSettings", list({audioText(true), second.with("trackName", R"("English")")})),
              "warning audioSettings[1].trackName: tracks to choose from have names of their own"},
             // SRT and packet identifiers
             {srt(), ""},
             {url(srt(), "srt://:9000?mode=listener&pkt_size=1316&pbkeylen=32&passphrase=tenletters"), ""},
             {url(srt(), "srt://:9000"), "error streamingURL: the host is missing; an address that waits for "
                                         "a caller says mode=listener"},
             {url(srt(), "rtmp://host"), "error streamingURL: an SRT address begins with srt://"},
             {url(srt(), "host?mode=server"), "error streamingURL: mode is caller, listener or rendezvous"},
             {url(srt(), "host?latency=200"), ""},
             {url(srt(), "host?latency=200000"), "warning streamingURL: a latency is in milliseconds, at "
                                                 "most 10000; only ffmpeg's own addresses "
                                                 "count microseconds"},
             {url(srt(), "host?passphrase=nineisall"), "error streamingURL: a passphrase has 10 to 79 bytes"},
             {url(srt(), "host?passphrase=" + QByteArray(79, 'x')), ""},
             {url(srt(), "host?passphrase=" + QByteArray(80, 'x')),
              "warning streamingURL: a passphrase has 10 to 79 bytes; only some programs take 80"},
             {url(srt(), "host?passphrase=" + QByteArray(81, 'x')),
              "error streamingURL: a passphrase has 10 to 79 bytes"},
             {url(srt(), "host?passphrase=tenletters%21"),
              "warning streamingURL: encoders read \"%\" and \"+\" in an SRT address differently; letters, "
              "digits and \"._-\" are safe in passphrase and streamid"},
             {url(srt(), "host?pbkeylen=20"),
              "error streamingURL: pbkeylen is 16, 24 or 32 bytes, or 0 to leave it to the other side"},
             {url(srt(), "host?pkt_size=1500"),
              "warning streamingURL: a packet has at most 1456 bytes; 1316 is seven transport packets"},
             {url(srt(), "host?streamid=" + QByteArray(513, 'x')),
              "error streamingURL: a stream identifier has at most 512 bytes"},
             {presetText("SRT"), "error audioSettings[0].pid: videoSettings[0] has the same identifier; each "
                                 "stream takes its own"},
             {withVideo(srt(), "pid", "15"),
              "error videoSettings[0].pid: 0 to 15 belong to the transport stream; free are 32 to 8186"},
             {withVideo(srt(), "pid", "31"),
              "error videoSettings[0].pid: 16 to 31 belong to DVB's tables; free are 32 to 8186"},
             {withVideo(srt(), "pid", "32"), ""},
             {withVideo(srt(), "pid", "4096"),
              "warning videoSettings[0].pid: 4096 is where ffmpeg puts the program map; take another"},
             {withVideo(srt(), "pid", "8186"), ""},
             {withVideo(srt(), "pid", "8187"),
              "warning videoSettings[0].pid: 8187 belongs to ATSC's tables; free are 32 to 8186"},
             {withVideo(srt(), "pid", "8190"),
              "warning videoSettings[0].pid: 8188 to 8190 are unusual; free are 32 to 8186"},
             {withVideo(srt(), "pid", "8191"),
              "error videoSettings[0].pid: identifiers end at 8190; free are 32 to 8186"},
             {withVideo(hls, "pid", "-1"),
              "error videoSettings[0].pid: 0 to 15 belong to the transport stream; free are 32 to 8186"},
             {hls.with("videoSettings", list({hevc.with("pid", "1")})), ""},
         }) {
        const QByteArray text = row.document.text();
        SCOPED_TRACE(text.toStdString());
        QByteArrayList lines;
        for (const Advice &advice : adviceForDocument(text)) {
            lines.append(lineOf(advice));
            const auto sources = adviceSources();
            EXPECT_TRUE(std::any_of(sources.begin(), sources.end(), [&](const AdviceSource &source) {
                return source.key == advice.source && !source.where.isEmpty();
            })) << advice.source.toStdString();
        }
        EXPECT_EQ(lines.join('\n').toStdString(), row.line.toStdString());
    }
}

TEST(Advice, NeverRepeatsASecret)
{
    for (const SecretDocument &document : secretDocuments()) {
        if (!document.isGood)
            continue;
        for (const Advice &advice : adviceForDocument(document.text))
            EXPECT_FALSE(lineOf(advice).contains(kSecret))
                << document.name << ": " << lineOf(advice).toStdString();
    }
}

} // namespace
} // namespace vantle::test
