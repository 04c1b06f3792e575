/*
 * Draws screens of the game offscreen at several device sizes, saves each as a PNG, and gathers
 * shrunken copies on contact sheets. runPreview checks its options, collects the screens, then for
 * each pair of screen and preset launches the session, shows the screen, draws it and keeps a
 * tile. The tiles are stored screen by screen with the presets in a fixed order, and
 * writeContactSheet relies on that order to find rows and columns. The session and the director
 * are shared by all pictures, so they are made one after another.
 */
#include "tools/LayoutPreview.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>

#include "engine/base/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "tools/ContentCheck.h"
#include "tools/ToolSession.h"

namespace tools {

using namespace engine;

namespace {

constexpr const char* kFont = "DejaVuSans.ttf";  // shipped with the content; the system's stands in
constexpr int kTileWidth = 384, kTileHeight = 256;
constexpr int kCaption = 28, kHeader = 34, kGap = 16, kMargin = 20;
// Rows of one contact sheet: a course's questions make many screens, and one sheet of them all
// would be hundreds of megabytes.
constexpr std::size_t kSheetRows = 12;

// One drawn screen, shrunk to fit a tile of the contact sheet.
struct Tile {
  // The sheet prints screen once, as the heading of a row, and caption under each picture.
  std::string screen, caption;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// `rgba` (w x h) averaged down to fit kTileWidth x kTileHeight, its shape kept.
Tile shrink(const std::vector<uint8_t>& rgba, int w, int h) {
  Tile t;
  // The smaller ratio wins so that both sides fit, and the 1.0 keeps small pictures from being
  // enlarged. 750 x 1334 gives min(0.512, 0.192), so a tile of 144 x 256.
  const double s = std::min({double(kTileWidth) / w, double(kTileHeight) / h, 1.0});
  t.width = std::max(1, int(std::lround(w * s)));
  t.height = std::max(1, int(std::lround(h * s)));
  t.rgba.resize(std::size_t(t.width) * std::size_t(t.height) * 4);
  for (int y = 0; y < t.height; ++y) {
    // Each target row averages the source rows from y0 up to but not including y1. The next row
    // starts where this one stops, so no source row is skipped or counted twice: 1334 rows onto
    // 256 give 0-5, 5-10, 10-15 and now and then a block of six.
    const int y0 = int(int64_t(y) * h / t.height), y1 = std::max(y0 + 1, int(int64_t(y + 1) * h / t.height));
    for (int x = 0; x < t.width; ++x) {
      const int x0 = int(int64_t(x) * w / t.width), x1 = std::max(x0 + 1, int(int64_t(x + 1) * w / t.width));
      uint64_t sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* p = &rgba[(std::size_t(sy) * std::size_t(w) + std::size_t(x0)) * 4];
        for (int sx = x0; sx < x1; ++sx, p += 4)
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
      }
      const uint64_t n = uint64_t(x1 - x0) * uint64_t(y1 - y0);
      uint8_t* out = &t.rgba[(std::size_t(y) * std::size_t(t.width) + std::size_t(x)) * 4];
      // Adding n / 2 rounds to the nearest value instead of down: a sum of 7 over 2 pixels gives
      // 4, not 3.
      for (int c = 0; c < 4; ++c) out[c] = uint8_t((sum[c] + n / 2) / n);
    }
  }
  return t;
}

Color4B colourFor(const std::string& scene) {
  static const Color4B palette[] = {{255, 221, 0, 255},  {0, 230, 255, 255},   {120, 255, 90, 255},
                                    {255, 120, 220, 255}, {255, 160, 40, 255}, {170, 140, 255, 255}};
  // The hash gives a scene the same colour on all pictures of one run; different scenes may share
  // one of the six.
  return palette[std::hash<std::string>()(scene) % (sizeof palette / sizeof palette[0])];
}

// Outlines and names of the laid-out nodes on screen, to draw over it.
RefPtr<Node> boxOverlay(Size win) {
  RefPtr<Node> overlay = Node::create();
  const Rect window(0, 0, win.width, win.height);
  const float thickness = 2;
  // A 48th of the shorter side, but at least 11 to stay readable: 640 gives 13.3, while 320 would
  // give 6.7 and gets 11.
  const float fontSize = std::max(11.0f, std::min(win.width, win.height) / 48);
  Session::forEachNode([&](Node* n) {
    // One of the two names is enough for a box; only nodes with neither are passed over.
    if (n->layoutSceneName().empty() && n->layoutElementName().empty()) return;
    if (!Session::isShown(n)) return;
    const Rect r = n->worldBoundingBox();
    if (r.size.width <= 0 || r.size.height <= 0 || !r.intersectsRect(window)) return;
    const Color4B colour = colourFor(n->layoutSceneName());
    const float x = r.minX(), y = r.minY(), w = r.size.width, h = r.size.height;
    // The strips lie inside the rectangle, so the outline of a node that fills the window is not
    // cut off at the window's edge. y runs upwards here, which makes the second strip the top one.
    const Rect edges[] = {{x, y, w, thickness}, {x, y + h - thickness, w, thickness},
                          {x, y, thickness, h}, {x + w - thickness, y, thickness, h}};
    for (const Rect& e : edges) {
      LayerColor* line = LayerColor::create(colour, e.size.width, e.size.height);
      line->setPosition(e.origin);
      overlay->addChild(line);
    }
    Label* name = Label::create(n->layoutSceneName() + " / " + n->layoutElementName(), kFont, fontSize);
    // Without a label the outline stays, only unnamed.
    if (!name) return;
    const Size s = name->getContentSize();
    // A dark plate 6 wider and 2 higher than the text, tucked under the top edge at the left. The
    // text's top-left corner goes 3 in and 1 down from the plate's, which centres it there. The
    // plate is added first so that the text lies over it.
    LayerColor* plate = LayerColor::create(Color4B(0, 0, 0, 170), s.width + 6, s.height + 2);
    plate->setPosition(x + thickness, y + h - thickness - s.height - 2);
    overlay->addChild(plate);
    name->setColor(Color3B{colour.r, colour.g, colour.b});
    name->setAnchorPoint(Vec2(0, 1));
    name->setPosition(x + thickness + 3, y + h - thickness - 1);
    overlay->addChild(name);
  });
  return overlay;
}

// `place`: the platform's web view over the frame, as a device shows it above the scene.
void drawScreen(Renderer& renderer, Size win, Node* place, Node* overlay) {
  Director& director = Director::instance();
  renderer.beginFrame(win);
  const AffineTransform identity;
  // Later visits paint over earlier ones, so this order is the stacking: scene, notification, web
  // view, then the boxes on top. Parts that are null are skipped.
  if (Node* scene = director.getRunningScene()) scene->visit(renderer, identity);
  if (Node* note = director.getNotificationNode()) note->visit(renderer, identity);
  if (place) place->visit(renderer, identity);
  if (overlay) overlay->visit(renderer, identity);
  renderer.endFrame();
}

// A row per screen, a column per preset, the preset under each picture.
bool writeContactSheet(const std::vector<Tile>& tiles, std::size_t columns, const std::string& path,
                       std::ostream& err) {
  // Rounded up, so a last row that is not full still counts: 13 tiles in 3 columns make 5 rows.
  // There must be at least one column and one tile, or the division and the rows - 1 below break.
  const std::size_t rows = (tiles.size() + columns - 1) / columns;
  const int width = 2 * kMargin + int(columns) * kTileWidth + int(columns - 1) * kGap;
  const int rowHeight = kHeader + kTileHeight + kCaption;
  // A full sheet of 12 rows is 40 + 12 * 318 + 11 * 16 = 4032 pixels high, whatever the number of
  // presets; only the width grows with those.
  const int height = 2 * kMargin + int(rows) * rowHeight + int(rows - 1) * kGap;
  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(width, height);
  if (!renderer) {
    err << "cannot draw a contact sheet of " << width << "x" << height << '\n';
    return false;
  }
  renderer->setClearColor(Color4B(30, 30, 34, 255));
  RefPtr<Node> sheet = Node::create();
  const auto up = [height](float yDown) { return float(height) - yDown; };  // y-up for the engine
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const Tile& t = tiles[i];
    const std::size_t row = i / columns, column = i % columns;
    const float left = float(kMargin + int(column) * (kTileWidth + kGap));
    const float top = float(kMargin + int(row) * (rowHeight + kGap));
    // The heading is taken from the row's first tile, which is right only while all tiles of a row
    // belong to one screen.
    if (column == 0) {
      if (Label* header = Label::create(t.screen, kFont, 20)) {
        header->setAnchorPoint(Vec2(0, 0.5f));
        header->setPosition(left, up(top + kHeader * 0.5f));
        sheet->addChild(header);
      }
    }
    const float boxTop = top + kHeader;
    LayerColor* box = LayerColor::create(Color4B(55, 55, 60, 255), kTileWidth, kTileHeight);
    // The box is placed by its lower left corner, hence the tile height added before flipping.
    box->setPosition(left, up(boxTop + kTileHeight));
    sheet->addChild(box);
    if (Texture* texture = Texture::createWithPixels(t.width, t.height, t.rgba, "contact sheet tile")) {
      if (Sprite* picture = Sprite::createWithTexture(texture)) {
        picture->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Centred in the box, so a picture narrower or lower than the tile shows the box's grey
        // around it.
        picture->setPosition(left + kTileWidth * 0.5f, up(boxTop + kTileHeight * 0.5f));
        sheet->addChild(picture);
      }
    }
    if (Label* caption = Label::create(t.caption, kFont, 16)) {
      caption->setPosition(left + kTileWidth * 0.5f, up(boxTop + kTileHeight + kCaption * 0.5f));
      sheet->addChild(caption);
    }
  }
  renderer->beginFrame(Size(float(width), float(height)));
  sheet->visit(*renderer, AffineTransform());
  renderer->endFrame();
  const bool saved = renderer->savePng(path);
  if (!saved) err << "cannot write " << path << '\n';
  // The tree is let go and the pool drained before returning, so that one sheet's nodes and
  // textures do not wait in memory while the next is built.
  sheet = nullptr;
  AutoreleasePool::current().drain();
  return saved;
}

// Adds the screens of `more` that `into` lacks, each after the one it follows in `more`.
void mergeScreens(std::vector<Screen>& into, const std::vector<Screen>& more) {
  // The place after the last screen matched or inserted. With A, C in `into` and A, B, C in
  // `more`, A sets it to 1, B goes in at 1, and C is then found at 2. Screens ahead of any match
  // go to the front, and an empty `into` takes over `more` in its order.
  std::size_t at = 0;
  for (const Screen& s : more) {
    const auto it = std::find_if(into.begin(), into.end(), [&](const Screen& t) { return t.name == s.name; });
    if (it != into.end()) {
      at = std::size_t(it - into.begin()) + 1;
      continue;
    }
    into.insert(into.begin() + std::ptrdiff_t(at), s);
    ++at;
  }
}

}  // namespace

// Returns the paths written, screens first and contact sheets last. An empty list means failure,
// though pictures saved before the failure stay on disk.
std::vector<std::string> runPreview(const PreviewOptions& options, std::ostream& err) {
  std::vector<host::DevicePreset> presets;
  std::string error;
  if (!selectPresets(options.devices, presets, error)) {
    err << error << '\n';
    return {};
  }
  if (options.outputDir.empty() || !FileUtils::createDirectories(options.outputDir)) {
    err << "cannot make the output folder '" << options.outputDir << "'\n";
    return {};
  }
  if (!FileUtils::isDirectoryExist(options.contentRoot)) {
    err << "no content folder at " << options.contentRoot << '\n';
    return {};
  }
  Session session(options.contentRoot, options.verbose);
  if (!session.ok()) {
    err << session.error() << '\n';
    return {};
  }
  std::vector<Screen> screens;
  if (options.sceneName.empty()) {
    // A row for every screen of any preset: a question its course lacks is told and left blank.
    for (const host::DevicePreset& preset : presets) mergeScreens(screens, session.screens(preset, options.locale));
    for (const std::string& name : options.screens) {
      // Each asked name is tried alone, so that a name matching nothing is reported and stops the
      // run before any drawing.
      const auto named = [&](const Screen& s) { return screenIsSelected(s.name, {name}); };
      if (std::none_of(screens.begin(), screens.end(), named)) {
        err << "no screen is named '" << name << "'\n";
        return {};
      }
    }
    std::erase_if(screens, [&](const Screen& s) { return !screenIsSelected(s.name, options.screens); });
  } else {
    screens.push_back(sceneFileScreen(options.sceneName));
  }
  std::string folder = options.outputDir;
  if (folder.back() != '/') folder += '/';

  std::vector<std::string> written;
  // Row by row on the sheet: a screen at every preset.
  std::vector<Tile> tiles;
  // Screens outside and presets inside: this gives the tiles the row order the sheet counts on.
  for (const Screen& screen : screens) {
    for (const host::DevicePreset& preset : presets) {
      session.launch(preset, options.locale);
      // A listed screen that cannot be shown is reported but still gets a picture and a tile,
      // since a missing tile would shift all later ones into wrong columns. A scene file asked for
      // by name ends the run instead.
      if (!session.show(screen, error)) {
        err << screen.name << " at " << preset.name << ": " << error << '\n';
        if (screen.kind == Screen::Kind::SceneFile) return {};
      }
      const Size win(float(preset.width), float(preset.height));
      std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(preset.width, preset.height);
      if (!renderer) {
        err << "cannot draw offscreen at " << preset.width << "x" << preset.height << '\n';
        return {};
      }
      // Built after show, because it measures the nodes as they are laid out now.
      RefPtr<Node> overlay = options.boxes ? boxOverlay(win) : nullptr;
      RefPtr<Node> place = webViewPlace(session.bridge(), win);
      drawScreen(*renderer, win, place.get(), overlay.get());
      const std::string path = folder + fileNamePart(screen.name) + "-" + fileNamePart(preset.name) + ".png";
      if (!renderer->savePng(path)) {
        err << "cannot write " << path << '\n';
        return {};
      }
      written.push_back(path);
      const std::vector<uint8_t> pixels = renderer->readPixels();
      Tile tile;
      // shrink indexes by width and height without checking, so the buffer must have exactly that
      // size. Otherwise a single transparent pixel holds the tile's place in the grid.
      if (pixels.size() == std::size_t(renderer->pixelWidth()) * std::size_t(renderer->pixelHeight()) * 4) {
        tile = shrink(pixels, renderer->pixelWidth(), renderer->pixelHeight());
      } else {
        tile.width = tile.height = 1;
        tile.rgba.assign(4, 0);
      }
      tile.screen = screen.name;
      tile.caption = std::string(preset.name) + "  " + std::to_string(preset.width) + "x" +
                     std::to_string(preset.height);
      tiles.push_back(std::move(tile));
    }
  }
  // A whole number of rows, so no screen is split between sheets. With 3 presets a sheet takes 36
  // tiles; 17 screens make 51, which gives contact-sheet.png with 36 and contact-sheet-2.png with
  // 15.
  const std::size_t perSheet = kSheetRows * presets.size();
  for (std::size_t first = 0, page = 1; first < tiles.size(); first += perSheet, ++page) {
    const std::string sheet =
        folder + "contact-sheet" + (page == 1 ? std::string() : "-" + std::to_string(page)) + ".png";
    const std::vector<Tile> rows(tiles.begin() + std::ptrdiff_t(first),
                                 tiles.begin() + std::ptrdiff_t(std::min(tiles.size(), first + perSheet)));
    if (!writeContactSheet(rows, presets.size(), sheet, err)) return {};
    written.push_back(sheet);
  }
  return written;
}

}  // namespace tools
