// SPDX-License-Identifier: MIT
#include "VantlePresets/model/PresetFactory.h"
#include "tests/tools/ScriptTest.h"

#include <QtCore/QVariant>

namespace vantle::test {
namespace {

using namespace Qt::StringLiterals;

/// A store with a preset of each kind, in a folder in which scripts run.
class Backups : public ScriptTest
{
protected:
    void SetUp() override
    {
        script(
            "for kind in HLS YouTube RTMP Wowza Facebook SRT; do ctl add $kind --name \"My $kind\"; done;"
            "ctl set 'My YouTube' streamKey=k3y authenticate=true authenticationPassword=pass;"
            "ctl set 'My RTMP' streamingURL=rtmp://me:pass@host/app/k3y;"
            "cd \"$store\"; chmod 600 'My SRT.json'; chmod 640 'My HLS.json'; chmod 664 'My YouTube.json'");
    }

    [[nodiscard]] Finished runHere(const std::string &text) const
    {
        return run("ctl() { " VANTLECTL " --quiet --data-dir \"$PWD/data\" \"$@\"; };"
                   "store=\"$PWD/data/Orvalle/Streaming Presets\";"
                   "look() { (cd \"$1\"; stat -c '%n %a %s' *; cat *); };" +
                   text);
    }

    void script(const std::string &text) const
    {
        const Finished finished = runHere(text);
        EXPECT_EQ(finished.exitCode, 0) << text << finished.errors.toStdString();
        EXPECT_EQ(finished.output + finished.errors, "") << text;
    }

    [[nodiscard]] std::shared_ptr<VantlePreset> preset(const std::string &name) const
    {
        return readPresetFile(m_folder.path("data/Orvalle/Streaming Presets") / (name + ".json"));
    }
};

TEST_F(Backups, BringEveryFileBackAsItWas)
{
    script("look \"$store\" >before; ctl export --all backup --with-secrets; test $(stat -c %a backup) = 700;"
           "rm -r data; mkdir data; ctl import backup; look \"$store\" >after; cmp before after");
    // Over what has changed since, too; what has been added stays.
    script("ctl set 'My YouTube' streamKey=other; ctl remove 'My SRT'; ctl add SRT --name 'My HLS 2';"
           "ctl remove 'My HLS'; ctl rename 'My HLS 2' 'My HLS'; ctl add HLS --name Another;"
           "ctl import --replace backup; rm \"$store/Another.json\"; ls \"$store\" | wc -l | grep -qx 6;"
           "(cd \"$store\"; cat *) >after; (rm -r data; mkdir data; ctl import backup; cd \"$store\"; cat *) "
           ">again;"
           "cmp after again; ctl rename 'My SRT' Mine; test $(stat -c %a \"$store/Mine.json\") = 600");
}

TEST_F(Backups, AreNeverMoreOpenThanThePresets)
{
    script("ctl export --all plain; grep -L k3y plain/* | wc -l | grep -qx 6; ! grep -q pass plain/*;"
           "mkdir shared; ctl export --all shared --with-secrets; stat -c %a shared/*RTMP.json "
           "shared/*YouTube.json |"
           "sort -u | grep -qx 600");
    const struct
    {
        const char *text;
        const char *reason;
    } rows[] = {
        {"ctl export --all no/where", "no/where: No such file or directory\n"},
        {"touch f; ctl export --all f", "f: Not a directory\n"},
        {"ctl export --all \"$store\"", ": these are the presets themselves\n"},
        {"mkdir empty; ctl import empty", "no preset files in empty\n"},
        {"echo broken >\"$store/Bad.json\"; ctl export --all all", "Error loading Preset Bad"},
        {"mkdir -p 'al/My SRT.json'; rm \"$store/Bad.json\"; ctl export --all al",
         "My SRT.json: Is a directory\n"},
    };
    for (const auto &row : rows) {
        const Finished refused = runHere(row.text);
        EXPECT_EQ(refused.exitCode, 1) << row.text;
        EXPECT_TRUE(refused.errors.contains(row.reason)) << row.text << refused.errors.toStdString();
    }
}

TEST_F(Backups, AReplacedPresetKeepsItsSecretsAndItsIdentifier)
{
    script("ctl export --all plain; ctl set 'My YouTube' portNumber=1; ctl set 'My RTMP' portNumber=2;"
           "ctl import --replace plain");
    EXPECT_EQ(preset("My YouTube")->property("streamKey").toString(), u"k3y"_s);
    EXPECT_EQ(preset("My YouTube")->property("authenticationPassword").toString(), u"pass"_s);
    EXPECT_EQ(preset("My YouTube")->property("portNumber").toLongLong(), 1935);
    EXPECT_EQ(preset("My RTMP")->property("streamingURL").toString(), u"rtmp://me:pass@host/app/k3y"_s);
    // A file that holds no preset is replaced by the whole one, or stays.
    script("echo broken >\"$store/Bad.json\"; cp 'plain/My HLS.json' Bad.json; ls \"$store\" >names;"
           "(trap '' XFSZ; ulimit -f 0; ! ctl import --replace Bad.json) 2>/dev/null;"
           "test \"$(cat \"$store/Bad.json\")\" = broken; ctl import --replace Bad.json 2>log;"
           "ls \"$store\" | cmp - names; ctl show Bad >log; rm \"$store/Bad.json\"");
    // A key is not handed to another service, and a preset becomes one of another class in its place.
    const QUuid id = preset("My HLS")->id();
    script("ctl import --replace --name 'My YouTube' 'plain/My Facebook.json';"
           "ctl import --replace --name 'My RTMP' 'plain/My HLS.json'; ls \"$store\" | wc -l | grep -qx 6");
    EXPECT_EQ(preset("My YouTube")->type(), StreamingType::facebook);
    EXPECT_EQ(preset("My YouTube")->property("streamKey").toString(), u""_s);
    EXPECT_EQ(preset("My RTMP")->type(), StreamingType::hls);
    EXPECT_NE(preset("My RTMP")->id(), id);
    script("ctl import --replace 'plain/My HLS.json'; ctl import --name Beside 'plain/My HLS.json'");
    EXPECT_EQ(preset("My HLS")->id(), id);
    EXPECT_NE(preset("Beside")->id(), id);
}

} // namespace
} // namespace vantle::test
