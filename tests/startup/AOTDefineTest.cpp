/*
 * Checks the start-up configuration and the asset setting without an engine fixture: default
 * values, the server channel derived from the client channel, decoding from stored JSON, and the
 * addresses built for packaged files. The configuration tests work on objects of their own. The
 * setting test goes through the process-wide streaming path, so it resets that before it ends.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/data/DataAsset.h"
#include "startup/AOTAssetsSetting.h"
#include "startup/AOTDefine.h"

namespace {

using AOT::AOTDefine;
using Client = AOTDefine::ClientChannel;
using Server = AOTDefine::ServerChannel;

TEST(AOTDefine, DefaultsAndConstants) {
    AOTDefine d;
    EXPECT_EQ(int(d.logType), 0);
    EXPECT_FALSE(d.PrefCompress);
    EXPECT_EQ(d.PrefId, "15");
    EXPECT_EQ(d.LocalizationType, "zh-cn");
    EXPECT_FALSE(d.ShowHearBeat);
    EXPECT_EQ(d.clientChannel, Client::Dev);
    EXPECT_EQ(AOTDefine::HotAssemblyTag, "HotAssembly");
    EXPECT_EQ(AOTDefine::ConfigAssetTag, "Config");
    EXPECT_EQ(AOTDefine::ASBDir, "Assets/Project/HotAssembly");
    // The levels are separate bits that can be or-ed together: 2 | 4 | 8 = 14.
    EXPECT_EQ(int(AOTDefine::LogType::Log | AOTDefine::LogType::Warn | AOTDefine::LogType::Err), 14);
}

TEST(AOTDefine, ChannelIsTapTapForEveryClientChannelButDev) {
    const struct {
        Client client;
        Server server;
    } cases[] = {{Client::Dev, Server::Dev}, {Client::Formal, Server::TapTap}, {Client::TapTap, Server::TapTap}};
    for (const auto& c : cases) {
        AOTDefine d;
        d.clientChannel = c.client;
        EXPECT_EQ(d.channel(), c.server) << int(c.client);
    }
}

TEST(AOTDefine, LoadsFromItsStoredFormKeepingDefaultsForMissingFields) {
    // 6 is 2 + 4, so the Log and Warn bits are set and Err (8) is not. PrefId is absent from the
    // text and must keep its default.
    auto asset = Engine::DataAsset::Parse(R"({"type": "AOTDefine", "data": {"logType": 6, "clientChannel": 1}})");
    auto* d = dynamic_cast<AOTDefine*>(asset.get());
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->HasLogFlag(AOTDefine::LogType::Log));
    EXPECT_TRUE(d->HasLogFlag(AOTDefine::LogType::Warn));
    EXPECT_FALSE(d->HasLogFlag(AOTDefine::LogType::Err));
    EXPECT_EQ(d->channel(), Server::TapTap);
    EXPECT_EQ(d->PrefId, "15");
}

TEST(AOTAssetsSetting, EveryFileComesFromThePackagedFolderWithOrWithoutAVersion) {
    Engine::Application::streamingAssetsPath("/data/packaged");
    AOT::AOTHelper::AOTAssetsSetting setting;
    EXPECT_EQ(setting.GetBaseUrl(), "/data/packaged");
    EXPECT_EQ(setting.GetUrlByBundleName("Android", "b"), "/data/packaged/Android/b.bytes");
    EXPECT_EQ(setting.GetUrlByBundleName("Android", "1.0.0", "b"), "/data/packaged/Android/b.bytes");
    // An empty version is accepted too, and .bytes is appended even to a name that already has an
    // extension.
    EXPECT_EQ(setting.GetUrlByBundleName("Android", "", "remoteversion.buffer"),
              "/data/packaged/Android/remoteversion.buffer.bytes");
    EXPECT_TRUE(setting.GetCachesDownloadedBundles());
    EXPECT_TRUE(setting.GetBundleAlwaysFromWebRequest());
    EXPECT_TRUE(setting.GetSaveBytesWhenPlaying());  // a default; nothing is saved while always requesting
    EXPECT_EQ(setting.GetAssetLife(), nullptr);
    Engine::Application::Reset();
}

}  // namespace
