// The visibility pass seen in pixels: a full-screen panel hides the panels under it.
#include <gtest/gtest.h>

#include "engine/ui/PixelImage.h"
#include "engine/ui/UIRenderer.h"
#include "tests/ui/UIModuleFixture.h"

using Testing::UIModuleTest;

namespace {

const std::string Back = "ui/Back.asset", Full = "ui/Full.asset";

TEST_F(UIModuleTest, AFullScreenPanelHidesTheLowerPanelsPixelsWhileShown) {
    Engine::Screen::SetResolution(64, 64);
    const Engine::Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
    loader->images[Back] = {{0, 0}, {1, 1}, red};
    loader->images[Full] = {{0, 0.5f}, {1, 1}, blue};  // the top half only
    Configure();
    ui->Show(Back);
    Engine::UIRenderer renderer;
    Engine::PixelImage image;
    auto sample = [&](int y) {
        renderer.Render(*ui->canvas(), image);
        Engine::Color32 c = image.At(32, y);
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    };
    EXPECT_EQ(sample(10), "255,0,0");
    ui->Show(Full);
    EXPECT_EQ(sample(10), "0,0,0");  // the lower panel is hidden under the full-screen one
    EXPECT_EQ(sample(54), "0,0,255");
    ui->Hide(Full);
    EXPECT_EQ(sample(10), "255,0,0");
    EXPECT_EQ(sample(54), "255,0,0");
}

}  // namespace
