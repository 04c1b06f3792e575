// Building an answer field from its definition: the pictures, labels and sizes of each kind.

#include "source/exercise/PreschoolField.h"
#include "source/exercise/QuestionMedia.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/actions/Ease.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "source/layout/KivoDesigner.h"
#include "source/shell/Application.h"
#include "source/widgets/KivoLabelNode.h"
#include "source/widgets/SpriteContainer.h"
#include "source/widgets/SureSprite.h"

using namespace engine;

namespace {

constexpr Vec2 kCentre(0.5f, 0.5f);

// Scales computed from a picture of size 0 divide by zero; they show the picture unscaled.
float finiteOrOne(float v) { return std::isfinite(v) ? v : 1.0f; }

// Course data names pictures below the content folders: an absolute name, or one that climbs
// out with "..", is refused.
bool isCourseDataName(const std::string& name) { return name.empty() || isCourseFileName(name); }

// The picture of a name read from course data (`name` is what the data gave, `file` what is
// loaded); an empty picture when the name is refused.
Sprite* courseDataPicture(const std::string& name, const std::string& file) {
  if (!isCourseDataName(name)) {
    log("PreschoolField: refused the picture name %s", name.c_str());
    return Sprite::create();
  }
  return SureSprite::create(file);
}

// With the anchor in the middle, the positions set by the builders are the picture's centre, and
// turning or scaling keeps that centre in place.
SpriteContainer* centredHolder(const std::string& file) {
  SpriteContainer* holder = SpriteContainer::create(file);
  if (holder) holder->setAnchorPoint(kCentre);
  return holder;
}

SpriteContainer* emptyCentredHolder() {
  SpriteContainer* holder = SpriteContainer::create();
  if (holder) holder->setAnchorPoint(kCentre);
  return holder;
}

// Passes over a null parent or child, so a builder can go on when a picture it can do without
// could not be made.
void add(Node* parent, Node* child, int z, int tag) {
  if (parent && child) parent->addChild(child, z, tag);
}

void startHidden(Node* node) {
  if (node) node->setOpacity(0);
}

// One sprite as the masking draws it: a point of the target mapped into the sprite's content
// rectangle and read from its texture (nearest or bilinear), tinted by its colour and opacity.
class SpriteSampler {
 public:
  // Works out once what at() needs for each point. An early return leaves usable_ false, and at()
  // then reports that the sprite draws nowhere. The transform and tint are copied, but the texture
  // and its pixels are plain pointers, so the sprite must keep its texture for as long as the
  // sampler is used.
  SpriteSampler(const Sprite* sprite, bool nearest) : nearest_(nearest) {
    if (!sprite || !sprite->isVisible()) return;
    size_ = sprite->getContentSize();
    // A size of 0 must stop here, because at() divides by both sides.
    if (!(size_.width > 0 && size_.height > 0)) return;
    // This leads to the space of the sprite's parent and no further: the target is taken to be
    // that space, and the transforms of any ancestors do not count.
    const AffineTransform toTarget = sprite->nodeToParentTransform();
    // A sprite scaled to nothing draws nothing (the inverse would not exist).
    const float det = toTarget.a * toTarget.d - toTarget.b * toTarget.c;
    if (det == 0 || !std::isfinite(det)) return;
    toLocal_ = toTarget.inverse();
    const Color3B c = sprite->getColor();
    tint_[0] = c.r, tint_[1] = c.g, tint_[2] = c.b, tint_[3] = sprite->getOpacity();
    texture_ = sprite->getTexture();
    // Without a texture the sprite stays usable and at() treats it as a plain white rectangle,
    // which its colour and opacity then tint.
    if (texture_) {
      uv_ = sprite->textureCoords();
      const Rect r = sprite->getTextureRect();
      // The columns and rows that may be read, upper ends excluded. A rectangle from x = 10.5 to
      // 20.2 gives x0_ = 10 and x1_ = 21, so column 20 is the last. Clamping to the texture keeps
      // reads inside the pixel buffer, and the range itself keeps them from the rest of a shared
      // texture.
      x0_ = std::clamp(int(std::floor(r.minX())), 0, texture_->width());
      x1_ = std::clamp(int(std::ceil(r.maxX())), 0, texture_->width());
      y0_ = std::clamp(int(std::floor(r.minY())), 0, texture_->height());
      y1_ = std::clamp(int(std::ceil(r.maxY())), 0, texture_->height());
      if (x1_ <= x0_ || y1_ <= y0_) return;
      pixels_ = &texture_->pixels();
      // A pixel takes 4 bytes. A buffer shorter than width x height x 4 is refused here because
      // read() does no bounds check of its own.
      if (pixels_->size() < std::size_t(texture_->width()) * std::size_t(texture_->height()) * 4) return;
    }
    usable_ = true;
  }

  // False where the sprite does not draw; `out` is RGBA, 0 to 255.
  bool at(Vec2 target, float out[4]) const {
    if (!usable_) return false;
    const Vec2 local = toLocal_.apply(target);
    // The right and top edges are excluded, so local / size stays below 1. Written as a negated
    // test, it also turns away coordinates that are not numbers.
    if (!(local.x >= 0 && local.x < size_.width && local.y >= 0 && local.y < size_.height)) return false;
    float texel[4] = {255, 255, 255, 255};
    if (texture_) {
      // Texture fractions, v from the picture's top.
      const float u = uv_.origin.x + local.x / size_.width * uv_.size.width;
      // Local y runs upwards while v runs down from the top, hence 1 - y / height. In a picture
      // 100 high, y = 75 lies a quarter of the way down.
      const float v = uv_.origin.y + (1 - local.y / size_.height) * uv_.size.height;
      const float tx = u * float(texture_->width()), ty = v * float(texture_->height());
      if (nearest_) {
        read(std::clamp(int(std::floor(tx)), x0_, x1_ - 1), std::clamp(int(std::floor(ty)), y0_, y1_ - 1), texel);
      } else {
        // A texel's centre lies half a unit in from its edge, so half is taken off before
        // blending. For tx = 3.25, sx is 2.75: ix = 2, jx = 3 and ax = 0.75, which mixes a quarter
        // of column 2 with three quarters of column 3. At the border the clamps repeat the last
        // texel.
        const float sx = std::clamp(tx - 0.5f, float(x0_), float(x1_ - 1));
        const float sy = std::clamp(ty - 0.5f, float(y0_), float(y1_ - 1));
        const int ix = int(sx), iy = int(sy);
        const int jx = std::min(ix + 1, x1_ - 1), jy = std::min(iy + 1, y1_ - 1);
        const float ax = sx - float(ix), ay = sy - float(iy);
        float a[4], b[4], c[4], d[4];
        read(ix, iy, a), read(jx, iy, b), read(ix, jy, c), read(jx, jy, d);
        for (int k = 0; k < 4; ++k)
          texel[k] = (a[k] * (1 - ax) + b[k] * ax) * (1 - ay) + (c[k] * (1 - ax) + d[k] * ax) * ay;
      }
    }
    // Colour and opacity act as factors out of 255: 255 leaves a channel as it is, and an alpha of
    // 200 under an opacity of 128 becomes about 100. The colour channels are not multiplied by the
    // alpha.
    for (int k = 0; k < 4; ++k) out[k] = texel[k] * tint_[k] / 255.0f;
    return true;
  }

 private:
  void read(int x, int y, float out[4]) const {
    const uint8_t* p = &(*pixels_)[(std::size_t(y) * std::size_t(texture_->width()) + std::size_t(x)) * 4];
    for (int k = 0; k < 4; ++k) out[k] = p[k];
  }

  bool nearest_;
  bool usable_ = false;
  Size size_;
  AffineTransform toLocal_;
  float tint_[4] = {255, 255, 255, 255};
  const Texture* texture_ = nullptr;
  const std::vector<uint8_t>* pixels_ = nullptr;
  Rect uv_;
  int x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;
};

// Adding a half makes the cut to an integer round to the nearest. It comes after the clamp, so the
// largest sum is 255.5, which still gives 255.
uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// The w x h target after drawing the mask with the factors (one, zero) and nearest sampling,
// then the picture with (destination alpha, zero): where the picture draws it shows with its
// alpha times the mask's, elsewhere the mask stays. Both sprites are placed in the target by
// their own transforms. Worked out here because SDL's software renderer has no blend by
// destination alpha. Rows run from the top, like every texture, so the result stands upright.
Texture* maskedTexture(const Sprite* picture, const Sprite* mask, int w, int h) {
  // Either sprite may be null or hidden, since its sampler then draws nowhere. Without a picture
  // the result is the mask alone.
  const SpriteSampler maskSampler(mask, true);
  const SpriteSampler pictureSampler(picture, false);
  std::vector<uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4, 0);
  for (int row = 0; row < h; ++row) {
    for (int x = 0; x < w; ++x) {
      // The middle of the pixel, in a space whose y runs upwards. With h = 4, row 0 is sampled at
      // y = 3.5 and row 3 at y = 0.5.
      const Vec2 at(float(x) + 0.5f, float(h - row) - 0.5f);
      // at() leaves its output alone where the sprite does not draw, so m must start at zero. The
      // picture then gets alpha 0 outside the mask.
      float m[4] = {0, 0, 0, 0}, p[4];
      maskSampler.at(at, m);
      float out[4] = {m[0], m[1], m[2], m[3]};
      // The picture's colour replaces the mask's, and from the mask only the alpha counts: an
      // opaque picture pixel over a mask alpha of 128 ends with alpha 128.
      if (pictureSampler.at(at, p)) out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3] * m[3] / 255.0f;
      uint8_t* o = &rgba[(std::size_t(row) * std::size_t(w) + std::size_t(x)) * 4];
      for (int k = 0; k < 4; ++k) o[k] = toByte(out[k]);
    }
  }
  const std::string name = "masked-" + Sprite::textureFileName(picture ? picture->getTexture() : nullptr);
  return Texture::createWithPixels(w, h, std::move(rgba), name);
}

// The masked picture's texture with the mask placed at half its size, and both put back where
// they were; null for a mask of size 0 (nothing to draw through).
RefPtr<Texture> renderMasked(Sprite* picture, Sprite* mask) {
  if (!mask) return nullptr;
  const Size size = mask->getContentSize();
  // The texture needs whole pixels, so a mask of 100.7 x 80.2 is drawn into 100 x 80.
  const float fw = std::floor(size.width), fh = std::floor(size.height);
  // A side that is not positive, or too large to be a picture, masks nothing.
  if (!(fw >= 1 && fh >= 1 && fw <= 16384 && fh <= 16384)) return nullptr;
  // The mask is moved only for the drawing. The picture is not moved, so the caller must already
  // have placed it in the target's space, whose origin is the lower-left corner, as
  // buildMaskedPicture does.
  const Vec2 maskAt = mask->getPosition();
  const Vec2 pictureAt = picture ? picture->getPosition() : Vec2();
  mask->setPosition(size.width * 0.5f, size.height * 0.5f);
  RefPtr<Texture> texture = maskedTexture(picture, mask, int(fw), int(fh));
  mask->setPosition(maskAt);
  if (picture) picture->setPosition(pictureAt);
  return texture;
}

}  // namespace

// --- creation -----------------------------------------------------------------------------------

PreschoolField* PreschoolField::create(Node* parent, int index, const std::string& definition) {
  // A definition that cannot be read gives null, before any field is made.
  FieldDefinition d;
  if (!readFieldDefinition(definition, d)) return nullptr;
  return create(parent, index, d);
}

PreschoolField* PreschoolField::create(Node* parent, int index, const FieldDefinition& definition) {
  return createAutoreleasedWith<PreschoolField>(
      [&](PreschoolField& f) { return f.init(parent, index, definition); });
}

PreschoolField* PreschoolField::createBare(Node* parent) {
  return createAutoreleasedWith<PreschoolField>([&](PreschoolField& f) { return f.initBare(parent); });
}

PreschoolField::PreschoolField() = default;
PreschoolField::~PreschoolField() = default;

// Lays the field out under the fixed scene and element names, without a kind, value or picture.
// init starts from here, and createBare stops here.
bool PreschoolField::initBare(Node* parent) {
  if (!KivoNode::init(parent, kSceneName, kElementName, false, false)) return false;
  newPosition_ = getPosition();
  return true;
}

// The order matters. initBare must come first because the builders use the layout, and type_ and
// value_ must be set before a kind is chosen, since isKind and valueText read them. The builders
// report nothing back: one that stops early for want of a picture still lets init succeed, so
// background_ and the other parts may be null afterwards.
bool PreschoolField::init(Node* parent, int index, const FieldDefinition& definition) {
  if (definition.elements < 2) return false;
  // Their element 2 is what they show or how they lie; without it they cannot be built.
  const bool needsThird = definition.kind == "domino" || definition.kind == "dominoplaceholder" ||
                          definition.kind == "imagesound";
  if (needsThird && definition.elements < 3) return false;
  if (!initBare(parent)) return false;
  number_ = idNumber_ = index;
  type_ = definition.kind;
  value_ = definition.value;

  if (isKind({"placeholder"})) {
    buildPlaceholder();
  } else if (isKind({"newline"})) {
    buildNewline();
  } else if (isKind({"dragplaceholder", "dragplaceholdershort"})) {
    buildDragPlaceholder();
  } else if (isKind({"empty"})) {
    buildEmpty();
  } else if (isKind({"imgword"})) {
    buildImgword();
  } else if (isKind({"word", "wordbig"})) {
    buildWord();
  } else if (isKind({"domino", "dominoplaceholder"})) {
    buildDomino(definition);
  } else if (isKind({"keysholder", "keysholderbig", "letter"})) {
    buildKeysholder();
  } else if (isKind({"imglabel", "label", "draglabel", "draglabelsmall", "labelLeft", "labelRight", "longlabel",
                     "wordselectable", "imgdraglabel", "imglabelLeft", "imglabelRight"})) {
    buildLabel();
  } else if (isKind({"box", "box_1", "box_2", "box3_1", "box3_2", "box3_3"})) {
    buildBox();
  } else if (isKind({"imagesound"})) {
    buildImagesound(definition);
  } else {
    // Any kind not named above lands here, a misspelt one included, and its value is then taken as
    // a picture name.
    buildPictureAnswer();
  }
  // Taken last, because the builder above is what sets the size.
  savedContentSize_ = getContentSize();
  return true;
}

// --- the kinds ----------------------------------------------------------------------------------

namespace {
// Gives the picture's size to the layout and lays the field out from "question:field".
void layOut(PreschoolField& field, const Size& picture) {
  // The size has to reach the dimensions before positionElement runs, as that call lays the field
  // out from them. Callers read getContentSize() and layoutScaleX_ only afterwards.
  if (KivoDesignerDimensions* d = field.getDimensions()) d->setContentSize(picture);
  field.positionElement(false);
}

float designerScale() { return KivoDesigner::getScale().x; }
bool tablet() { return Application::kivoEngineIsTablet != 0; }
}  // namespace

void PreschoolField::buildPlaceholder() {
  background_ = centredHolder("maskon.png");
  if (!background_) return;
  // The picture is centred on the field's origin, not in the middle of its box, as in the kinds
  // built from a masked picture.
  background_->setPosition(Vec2());
  add(this, background_.get(), 0, kBackgroundTag);
  pictureSize_ = background_->getContentSize();
  setContentSize(pictureSize_);
  backgroundPosition_ = background_->getPosition();
  keepsBackground_ = true;
}

void PreschoolField::buildNewline() {
  disabled_ = true;
  // So wide that the flowing layout breaks the line here.
  setContentSize(Size(10000, 0));
  backgroundPosition_ = Vec2();
}

void PreschoolField::buildDragPlaceholder() {
  background_ = centredHolder("questionbuttonshort-placeholder.png");
  if (!background_) return;
  add(this, background_.get(), 0, kBackgroundTag);
  pictureSize_ = background_->getContentSize();
  // Replaces the scene that initBare laid the field out from. positionElement has to follow, and
  // the size and layout scale used below are those of the new scene.
  setSceneName(dimensions_ ? dimensions_->getParent() : nullptr, "question:field:shortfield", kElementName);
  positionElement(false);
  const Size c = getContentSize();
  background_->setScale(layoutScaleX_);
  background_->setPosition(c.width * 0.5f, c.height * 0.5f);
  isCentered_ = true;
  backgroundPosition_ = background_->getPosition();
}

void PreschoolField::buildEmpty() {
  background_ = centredHolder("questionbutton.png");
  if (!background_) return;
  background_->setOpacity(110);
  add(this, background_.get(), 0, kBackgroundTag);
  pictureSize_ = background_->getContentSize();
  setContentSize(pictureSize_);
  // The centre goes to a quarter of the height, not half. A picture 80 high has its middle at 20,
  // so it reaches from -20 to 60.
  background_->setPosition(pictureSize_.width * 0.5f, pictureSize_.height * 0.25f);
  isCentered_ = true;
  backgroundPosition_ = background_->getPosition();
}

void PreschoolField::buildImgword() {
  disabled_ = true;
  const std::string name = valueText();
  // The name is loaded as it stands, without the "content/" that buildMaskedPicture puts before
  // it. A refused name gives an empty picture, and the field then takes the size 0 from it.
  RefPtr<Sprite> picture = courseDataPicture(name, name);
  if (!picture) return;
  picture->setAnchorPoint(kCentre);
  // Phones show the picture at half the designer scale: a scale of 1.5 becomes 0.75 there. The
  // field's size below is still that of the unscaled picture.
  picture->setScale(finiteOrOne(designerScale() / (tablet() ? 1.0f : 2.0f)));
  add(this, picture.get(), 0, kBackgroundTag);
  pictureSize_ = picture->getContentSize();
  setContentSize(pictureSize_);
  picture->setPosition(pictureSize_.width * 0.5f, pictureSize_.height * 0.5f);
  isCentered_ = true;
  backgroundPosition_ = picture->getPosition();
}

void PreschoolField::buildWord() {
  disabled_ = true;
  RefPtr<KivoLabelNode> word = KivoLabelNode::create(this, "question:wordlabeljust",
                                                     isKind({"word"}) ? "justlabel" : "justlabelbig", valueText() + " ");
  if (!word) return;
  word->setAnchorPoint(kCentre);
  add(this, word.get(), 0, kBackgroundTag);
  // The field's size comes from the text: the inner label is measured, and the result goes into
  // the dimensions before the layout is done.
  pictureSize_ = word->textLabel()->getContentSize();
  if (dimensions_) dimensions_->setContentSize(pictureSize_);
  positionElement(false, false);
  word->setPosition(pictureSize_.width * 0.5f, pictureSize_.height * 0.5f);
  backgroundPosition_ = word->getPosition();
}

// Builds a piece from a background and two half pictures on it, with the selected and correct
// marks in a container of their own. An orientation of 0 stands the piece upright by turning the
// background and both marks by 90 degrees.
void PreschoolField::buildDomino(const FieldDefinition& definition) {
  const bool flat = definition.orientation != 0;
  stateContainer_ = emptyCentredHolder();
  selectedPicture_ = centredHolder("domino-selected.png");
  correctPicture_ = centredHolder("domino-correct.png");
  for (SpriteContainer* state : {selectedPicture_.get(), correctPicture_.get()}) {
    startHidden(state);
    if (state && !flat) state->setRotation(90);
  }
  add(stateContainer_.get(), selectedPicture_.get(), 0, kSelectedTag);
  add(stateContainer_.get(), correctPicture_.get(), 0, kCorrectTag);

  background_ = centredHolder("emptydomino.png");
  if (!background_ || !stateContainer_) return;
  const Size b = background_->getContentSize();
  pictureSize_ = b;
  if (!flat) {
    background_->setRotation(90);
    // Turning a node does not change its content size, so the sides are swapped for the layout: a
    // 200 x 100 picture needs a box of 100 x 200.
    pictureSize_ = Size(b.height, b.width);
  }
  layOut(*this, pictureSize_);
  // In the laid-out box: pictureSize is unscaled, and at a fit other than 1 would put the
  // picture off the box.
  const Size c = getContentSize();
  // With upDown the piece sits higher in its box: at a height of 130 its centre is at 100 instead
  // of 65.
  const Vec2 centre(c.width * 0.5f, definition.upDown ? c.height / 1.3f : c.height * 0.5f);
  backgroundPosition_ = background_->getPosition();
  background_->setPosition(centre);
  stateContainer_->setPosition(centre);
  isCentered_ = true;
  // The background and the container of the marks share one centre and one scale, so a mark lies
  // exactly over the piece.
  background_->setScale(layoutScaleX_);
  stateContainer_->setScale(layoutScaleX_);
  add(this, stateContainer_.get(), 0, kStateTag);
  add(this, background_.get(), 0, kBackgroundTag);

  // The halves read single characters of the quoted value: a quote or nothing is no digit.
  auto half = [&](std::size_t at, float x, int tag) {
    const bool empty = value_.size() <= at || value_[at] == '"';
    const std::string file = empty ? std::string("dominoex.png") : "domino" + std::string(1, value_[at]) + ".png";
    RefPtr<Sprite> picture = SureSprite::create(file);
    if (!picture) return;
    // Uses the size before any turn, because the half is a child of the background and turns with
    // it. On a 200 x 100 piece the halves sit at (60, 50) and (140, 50).
    picture->setPosition(b.width * x, b.height * 0.5f);
    add(background_.get(), picture.get(), 0, tag);
    if (!empty) return;
    // The two halves shrink and grow with different timing, one over 1.0 + 0.9 s and the other
    // over 0.9 + 1.0 s. Both loops last 1.9 s, so they stay in step.
    if (tag == kHalfATag) {
      picture->runAction(RepeatForever::create(Sequence::create(easeExponentialIn(ScaleTo::create(1.0f, 0.5f)),
                                                                easeExponentialOut(ScaleTo::create(0.9f, 1.0f)))));
    } else {
      picture->runAction(RepeatForever::create(Sequence::create(easeExponentialOut(ScaleTo::create(0.9f, 0.6f)),
                                                                easeExponentialIn(ScaleTo::create(1.0f, 1.0f)))));
    }
    // Upright on a domino turned by 90 degrees.
    if (!flat) picture->setRotation(-90);
  };
  // Index 0 is the opening quote, so the halves are characters 1 and 2. The value "35" shows
  // domino3.png and domino5.png. For "3" the second half meets the closing quote and shows
  // dominoex.png.
  half(1, 0.3f, kHalfATag);
  half(2, 0.7f, kHalfBTag);

  if (isKind({"dominoplaceholder"})) wobble();
}

void PreschoolField::buildKeysholder() {
  stateContainer_ = emptyCentredHolder();
  selectedPicture_ = centredHolder("questionletterbg-selected.png");
  correctPicture_ = centredHolder("questionletterbg-correct.png");
  startHidden(selectedPicture_.get());
  startHidden(correctPicture_.get());
  add(stateContainer_.get(), selectedPicture_.get(), 0, kSelectedTag);
  add(stateContainer_.get(), correctPicture_.get(), 0, isKind({"letter"}) ? kSelectedTag : kCorrectTag);

  background_ = centredHolder("questionletterbg.png");
  if (!background_ || !stateContainer_) return;
  layOut(*this, background_->getContentSize());
  const Size c = getContentSize();
  // Here pictureSize_ is the laid-out size, while buildDomino keeps the unscaled size of its
  // picture.
  pictureSize_ = c;
  backgroundPosition_ = background_->getPosition();
  const float s = layoutScaleX_;
  for (SpriteContainer* n : {background_.get(), stateContainer_.get()}) {
    n->setPosition(c.width * 0.5f, c.height * 0.5f);
    n->setScale(s);
  }
  isCentered_ = true;
  add(this, stateContainer_.get(), 0, kStateTag);
  add(this, background_.get(), 0, kBackgroundTag);

  label_ = KivoLabelNode::create(background_.get(), "questionletter", "label", "?", TextHAlignment::Center,
                                 TextVAlignment::Center);
  if (!label_) return;
  // The label is a child of the background, which is scaled by s, so 1 / s undoes that and the
  // question mark keeps its own size. With s = 0.5 the label gets 2.
  label_->setScale(finiteOrOne(1.0f / s));
  add(background_.get(), label_.get(), 0, kQuestionMarkTag);
}

// Works in four steps whose order matters. The pictures are chosen by kind; the text or picture
// they carry is then made, as it can decide their width; that size goes into the dimensions and
// the field is laid out; last, the parts are placed in the laid-out box. layoutScaleX_ and
// getContentSize() must not be used before the positionElement call.
void PreschoolField::buildLabel() {
  const bool shortKind = isKind({"draglabel", "imgdraglabel", "wordselectable", "draglabelsmall"});
  const bool longKind = isKind({"longlabel"});
  const bool connectKind = isKind({"labelLeft", "labelRight", "imglabelLeft", "imglabelRight"});
  const bool rightKind = isKind({"labelRight", "imglabelRight"});
  // This group cuts across the others: "imgdraglabel" is also a short kind, and the two side kinds
  // are also connecting ones. The tests below therefore combine the flags and do not treat them as
  // alternatives.
  const bool imageKind = isKind({"imglabel", "imgdraglabel", "imglabelLeft", "imglabelRight"});
  const bool sideImage = isKind({"imglabelLeft", "imglabelRight"});

  stateContainer_ = emptyCentredHolder();
  Rect r;
  const char* stem = shortKind ? "questionbuttonshort" : longKind ? "questionbuttonlong"
                                : connectKind               ? "questionconnectleft"
                                                            : "questionbutton";
  const std::string base(stem);
  if (shortKind) {
    r = KivoDesigner::getNodeSprite9Rect("questionbuttonshort", "short");
    background_ = SpriteContainer::create(base + ".png", r, base + "-multipl.png");
    selectedPicture_ = SpriteContainer::create(base + "-selected.png", r, base + "-selected-multipl.png");
    correctPicture_ = SpriteContainer::create(base + "-correct.png", r, base + "-correct-multipl.png");
    badPicture_ = SpriteContainer::create(base + "-bad.png", r);
  } else {
    background_ = SpriteContainer::create(base + ".png");
    selectedPicture_ = SpriteContainer::create(base + "-selected.png");
    correctPicture_ = SpriteContainer::create(base + "-correct.png");
    badPicture_ = SpriteContainer::create(base + "-bad.png");
  }
  if (!background_ || !stateContainer_) return;
  if (longKind) {
    neutralLayer_ = LayerColor::create(Color4B(14, 18, 45, 160));
    yellowLayer_ = LayerColor::create(Color4B(204, 176, 49, 160));
    greenLayer_ = LayerColor::create(Color4B(87, 195, 47, 160));
    redLayer_ = LayerColor::create(Color4B(198, 41, 44, 160));
  }
  if (connectKind) {
    dragLine_ = SpriteContainer::create("line-1.png");
    // One set of pictures, drawn for the left side, serves both sides by mirroring. The drag line
    // is mirrored along with them.
    if (rightKind) {
      for (SpriteContainer* n : {background_.get(), selectedPicture_.get(), correctPicture_.get(), badPicture_.get(),
                                 dragLine_.get()})
        if (n) n->setFlipX(true);
    }
    add(this, dragLine_.get(), 2, kDragLineTag);
  }
  const int stateTags[] = {kSelectedTag, kCorrectTag, kWrongTag};
  SpriteContainer* states[] = {selectedPicture_.get(), correctPicture_.get(), badPicture_.get()};
  for (int i = 0; i < 3; ++i) {
    if (states[i]) states[i]->setAnchorPoint(kCentre);
    add(stateContainer_.get(), states[i], 0, stateTags[i]);
  }

  // "wordselectable" uses the short pictures but has a label scene of its own, and kinds not named
  // here share the last one.
  const char* labelScene = isKind({"wordselectable"}) ? "question:wordlabel"
                           : longKind                 ? "question:longlabel"
                           : isKind({"labelLeft"})    ? "question:boxlabelleft"
                           : isKind({"labelRight"})   ? "question:boxlabelright"
                                                      : "question:boxlabel";
  const Size b = background_->getContentSize();
  // For kinds other than the short ones r is still the empty rectangle, so z is the full picture
  // size. For a short one the rectangle's offset comes off both sides: 200 wide with an offset of
  // 20 leaves 160.
  Size z(b.width - 2 * r.origin.x, b.height - 2 * r.origin.y);
  const float dimensionScale = dimensions_ ? dimensions_->getScale() : 1.0f;

  RefPtr<Sprite> picture;
  if (imageKind) {
    const std::string name = valueText();
    picture = courseDataPicture(name, name);
    if (picture) {
      picture->setAnchorPoint(kCentre);
      const float divisor = sideImage ? (tablet() ? 1.4f : 2.5f) : (tablet() ? 1.0f : 2.0f);
      picture->setScale(finiteOrOne(designerScale() / divisor));
      add(background_.get(), picture.get(), 10, kImageLabelPictureTag);
      // The button becomes as wide as the picture is shown: 300 wide at a scale of 0.5 gives 150.
      // The height stays that of the background.
      z = Size(picture->getContentSize().width * picture->getScaleX(), z.height);
    }
  } else {
    label_ = KivoLabelNode::create(this, labelScene, "label", valueText(),
                                   longKind ? TextHAlignment::Left : TextHAlignment::Center, TextVAlignment::Center);
    if (label_) {
      label_->setAnchorPoint(kCentre);
      const Size p = label_->getPreferedSize(r, dimensionScale);
      if (shortKind) {
        // Only the short kinds grow with their text. A text 180 wide at a scaleRatio of 0.5 gives
        // 180 + 50 = 230. The label gets the same box, so its centred text has the whole button to
        // sit in.
        z = Size(p.width + 100 * Application::scaleRatio, z.height);
        label_->textLabel()->setDimensions(z);
      }
    }
  }

  // All four pictures get the same size, so a change of state does not change the button's
  // outline.
  for (SpriteContainer* n : {background_.get(), correctPicture_.get(), badPicture_.get(), selectedPicture_.get()})
    if (n) n->setPreferedSize(z);
  startHidden(badPicture_.get());
  startHidden(correctPicture_.get());
  startHidden(selectedPicture_.get());
  background_->setAnchorPoint(kCentre);
  pictureSize_ = background_->getContentSize();

  RefPtr<Sprite> circle;
  float circleWidth = 0;
  if (longKind) {
    circle = SureSprite::create("circle.png");
    if (circle) circleWidth = circle->getContentSize().width;
  }
  // The margin goes into the layout size alone and the pictures stay as they are. At a scaleRatio
  // of 0.5 a 200 x 80 button asks for 210 x 85. A long label also makes room for its circle, whose
  // width is 0 for the other kinds.
  pictureSize_.width += circleWidth + 20 * Application::scaleRatio;
  pictureSize_.height += 10 * Application::scaleRatio;

  if (dimensions_) dimensions_->setContentSize(pictureSize_);
  background_->setScale(dimensionScale);
  positionElement(false);
  const Size c = getContentSize();
  const float s = layoutScaleX_;
  for (SpriteContainer* n : {background_.get(), correctPicture_.get(), badPicture_.get(), selectedPicture_.get()})
    if (n) n->setPosition(c.width * 0.5f, c.height * 0.5f);
  for (SpriteContainer* n : {correctPicture_.get(), badPicture_.get(), selectedPicture_.get()})
    if (n) n->setScale(s);

  if (dragLine_) {
    // The point near one end of the line is pinned to the opposite side of the field. In a field
    // 200 wide, a left label's line starts at 200 x 0.935 = 187 and a right label's at 13.
    const Vec2 anchor = rightKind ? Vec2(0.935f, 0.5f) : Vec2(0.065f, 0.5f);
    dragLine_->setAnchorPoint(anchor);
    dragLine_->setScale(s);
    dragLine_->setPosition(c.width * (1 - anchor.x), c.height * 0.5f);
    dragLine_->setOpacity(0);
  }

  add(this, stateContainer_.get(), 0, kStateTag);
  add(this, background_.get(), 0, kBackgroundTag);

  if (imageKind) {
    if (picture) {
      const Size bg = background_->getContentSize();
      picture->setPosition(sideImage ? bg.width * 0.5f : background_->getPosition().x, bg.height * 0.5f);
    }
  } else if (label_) {
    // Without a circle this is the middle of the box. A circle 80 wide at s = 0.5 moves the text
    // 10 to the right.
    label_->setPosition(c.width * 0.5f + circleWidth * s * 0.25f, c.height * 0.5f);
    add(this, label_.get(), 10, kLabelTag);
  }

  // What follows is for the long label alone: a letter on a disc beside the text, and coloured
  // layers attached to the text.
  if (!longKind) return;
  letterLabel_ = KivoLabelNode::create(this, "question:abcd", "label", "A", TextHAlignment::Center,
                                       TextVAlignment::Center);
  if (letterLabel_ && circle) {
    letterLabel_->setAnchorPoint(kCentre);
    circle_ = circle;
    goodCircle_ = SureSprite::create("circleg.png");
    badCircle_ = SureSprite::create("circleb.png");
    selectedCircle_ = SureSprite::create("circles.png");
    // Dividing by 0.7 makes the disc larger on phones: a layout scale of 0.7 gives 1 there and
    // stays 0.7 on a tablet.
    const float circleScale = finiteOrOne(s / (tablet() ? 1.0f : 0.7f));
    const Size badge = letterLabel_->getContentSize();
    const int tags[] = {kDiscTag, kGoodDiscTag, kBadDiscTag, kSelectedDiscTag};
    // The four discs lie on one spot, with the plain one opaque and the others at opacity 0, so a
    // state can be shown by opacity alone. The order must match that of tags.
    Sprite* discs[] = {circle_.get(), goodCircle_.get(), badCircle_.get(), selectedCircle_.get()};
    for (int i = 0; i < 4; ++i) {
      if (!discs[i]) continue;
      discs[i]->setScale(circleScale);
      if (i > 0) discs[i]->setOpacity(0);
      discs[i]->setPosition(badge.width * 0.5f, badge.height * 0.5f);
      add(letterLabel_.get(), discs[i], 0, tags[i]);
    }
    // A second shift, by the full shown width of the disc, makes room for it before the text: 40
    // for a circle 80 wide at a scale of 0.5.
    if (label_) label_->setPosition(label_->getPosition() + Vec2(circleWidth * circleScale, 0));
    add(this, letterLabel_.get(), 0, kBadgeTag);
  }

  // The layers are sized from the label and hang on it, so they need it. They come after the label
  // has its final place and follow it as its children.
  if (!label_ || !neutralLayer_ || !yellowLayer_ || !greenLayer_ || !redLayer_) return;
  const Size l = label_->getContentSize();
  // At a scaleRatio of 1 the layer is 30 wider than the label and starts 15 further left, so on
  // phones it reaches 15 past each end. Tablets shrink it and centre it down the label: a 400 x 68
  // label gives about 358 x 40, starting 14 up.
  Size zl(l.width + 30 * Application::scaleRatio, l.height);
  const Vec2 was = neutralLayer_->getPosition();
  Vec2 at;
  if (tablet()) {
    zl = Size(zl.width / 1.2f, zl.height / 1.7f);
    at = Vec2(was.x - 15 * Application::scaleRatio, l.height * 0.5f - zl.height * 0.5f);
  } else {
    at = Vec2(was.x - 15 * Application::scaleRatio, was.y);
  }
  for (LayerColor* layer : {neutralLayer_.get(), yellowLayer_.get(), redLayer_.get(), greenLayer_.get()}) {
    if (layer != neutralLayer_.get()) layer->setOpacity(0);
    layer->setContentSize(zl);
    layer->setPosition(at);
    label_->addChild(layer);
  }
}

void PreschoolField::buildBox() {
  // The kind itself is the file name: "box3_1" loads box3_1.png and box3_1-border.png. Both must
  // exist for any box kind added to the list in init.
  background_ = centredHolder(type_ + ".png");
  selectedPicture_ = centredHolder(type_ + "-border.png");
  if (!background_ || !selectedPicture_) return;
  layOut(*this, background_->getContentSize());
  const Size c = getContentSize();
  pictureSize_ = c;
  const float s = layoutScaleX_;
  background_->setScale(s);
  background_->setPosition(c.width * 0.5f, c.height * 0.5f);
  selectedPicture_->setOpacity(0);
  selectedPicture_->setScale(s);
  selectedPicture_->setPosition(c.width * 0.5f, c.height * 0.5f);
  RefPtr<KivoLabelNode> caption = KivoLabelNode::create(this, "question:wordlabel", "boxlabel", valueText() + " ",
                                                        TextHAlignment::Center, TextVAlignment::Center);
  if (caption) {
    caption->setAnchorPoint(kCentre);
    // This kind has no state container, so kStateTag is free and marks the caption here. Code that
    // looks up the tag has to know the kind first.
    add(this, caption.get(), 2, kStateTag);
  }
  const Size b = background_->getContentSize();
  backgroundPosition_ = Vec2(b.width * 0.5f, b.height * 0.5f);
  add(this, background_.get(), 0, kBackgroundTag);
  add(this, selectedPicture_.get(), 0, kBorderTag);
  keepsBackground_ = true;
}

// Loads the mask and the course picture, scales one to the other and leaves the combined picture
// in background_. With cover the larger ratio is used, otherwise the smaller. For a 200 x 200 mask
// and a 400 x 200 picture the ratios are 0.5 and 1: cover takes 1 and cuts off the sides, and
// fitting takes 0.5 and leaves strips above and below.
bool PreschoolField::buildMaskedPicture(bool cover) {
  mask_ = SureSprite::create("mask.png");
  const std::string name = valueText();
  maskedPicture_ = courseDataPicture(name, "content/" + name);
  if (!mask_ || !maskedPicture_) return false;
  const Size m = mask_->getContentSize(), p = maskedPicture_->getContentSize();
  mask_->setAnchorPoint(kCentre);
  // renderMasked moves the mask for the drawing and puts it back here, and the finished holder
  // then takes this position. It therefore decides where the result lies in the field.
  mask_->setPosition(-m.width * 0.5f, -m.height * 0.5f);
  // The middle of the mask's own area, which is where renderMasked centres the mask, so the two
  // are drawn one upon the other.
  maskedPicture_->setPosition(m.width * 0.5f, m.height * 0.5f);
  const float wide = m.width / p.width, high = m.height / p.height;
  insideValue_ = finiteOrOne(cover ? std::max(wide, high) : std::min(wide, high));
  maskedPicture_->setScale(insideValue_);

  background_ = maskedSpriteWithSprite(maskedPicture_.get(), mask_.get());
  if (background_) backgroundPosition_ = Vec2(background_->getContentSize().width * 0.5f,
                                              background_->getContentSize().height * 0.5f);
  return true;
}

void PreschoolField::buildImagesound(const FieldDefinition& definition) {
  // Fits the whole picture inside the mask, unlike buildPictureAnswer, which covers it.
  if (!buildMaskedPicture(false)) return;
  const Size m = mask_->getContentSize();
  if (RefPtr<Sprite> under = SureSprite::create("mask.png")) {
    under->setAnchorPoint(kCentre);
    under->setPosition(Vec2());
    addChild(under.get(), 0);
  }
  add(this, background_.get(), 0, kBackgroundTag);

  RefPtr<KivoLabelNode> caption = KivoLabelNode::create(this, "imagesound:label", "label", innerText(definition.third),
                                                        TextHAlignment::Center, TextVAlignment::Center);
  if (caption) {
    caption->setAnchorPoint(kCentre);
    caption->setLabelAnchorPoint(kCentre);
    // Below the mask, whose lower edge is half its height under the origin. For a mask 160 high
    // that edge is at -80, and the caption sits at -100 on tablets and about -114 on phones.
    caption->setPosition(0, -m.height / (tablet() ? 1.6f : 1.4f));
    add(this, caption.get(), 0, kStateTag);
  }
  pictureSize_ = m;
  // The size is the mask's alone, so the caption hangs outside the field's box.
  setContentSize(m);
  keepsBackground_ = true;
}

void PreschoolField::buildPictureAnswer() {
  stateContainer_ = emptyCentredHolder();
  selectedPicture_ = centredHolder("maskchecked.png");
  correctPicture_ = centredHolder("maskcorrect.png");
  badPicture_ = centredHolder("maskbad.png");
  // The marks are centred on the container's origin and start hidden, ready to be laid over the
  // picture one at a time.
  for (SpriteContainer* n : {selectedPicture_.get(), correctPicture_.get(), badPicture_.get()}) {
    if (!n) continue;
    n->setOpacity(0);
    n->setPosition(Vec2());
    if (stateContainer_) stateContainer_->addChild(n);
  }

  // Covers the whole mask.
  if (!buildMaskedPicture(true)) return;
  const Size m = mask_->getContentSize();
  add(this, background_.get(), 0, kBackgroundTag);
  add(this, stateContainer_.get(), 0, kStateTag);
  pictureSize_ = background_ ? background_->getContentSize() : Size();
  // The field is as large as the mask, whatever the size of the course picture, so such answers
  // take equal space.
  setContentSize(m);
  keepsBackground_ = true;
}

// --- masking ------------------------------------------------------------------------------------

SpriteContainer* PreschoolField::maskedSpriteWithSprite(Sprite* picture, Sprite* mask) {
  RefPtr<Texture> texture = renderMasked(picture, mask);
  // Without a mask to draw through the holder stays empty.
  SpriteContainer* result = texture ? SpriteContainer::createWithTexture(texture.get()) : SpriteContainer::create();
  if (result && mask) result->setPosition(mask->getPosition());
  return result;
}

// Draws the picture anew into a holder that already exists, so the holder keeps its parent and
// tag. It is placed at the mask's position, just as a new holder would be.
void PreschoolField::resumeMaskedSpriteWithSprite(SpriteContainer* target, Sprite* picture, Sprite* mask) {
  if (!target) return;
  RefPtr<Texture> texture = renderMasked(picture, mask);
  target->setTexture(texture.get());
  if (mask) target->setPosition(mask->getPosition());
}

// --- small operations ---------------------------------------------------------------------------

void PreschoolField::setDrag(bool drag, bool drawsLine) {
  drag_ = drag;
  drawsLine_ = drawsLine;
}
void PreschoolField::setRightFader() {}
void PreschoolField::removeRightFader() {}
void PreschoolField::setDelegate(PreschoolFieldDelegate* delegate) { delegate_ = delegate; }
// Masked pictures live in CPU-side textures, which outlive a lost drawing context.
void PreschoolField::resumeKivoNode() {}
void PreschoolField::compressSize() {}
void PreschoolField::uncompressSize() {}

void PreschoolField::setClickable(bool clickable) {
  clickable_ = clickable;
  // Removing first means that repeated calls leave a single registration, and a call with false
  // just ends it. The flag is kept so that onEnter can register again after onExit has removed the
  // field.
  TouchDispatcher& dispatcher = Director::instance().touchDispatcher();
  dispatcher.removeDelegate(this);
  if (clickable) dispatcher.addTargetedDelegate(this, 0, true);
}

void PreschoolField::returnToOriginalPosition() {}

void PreschoolField::setBackgroundOpacity(uint8_t opacity) {
  if (background_) background_->runAction(FadeTo::create(0.5f, opacity));
}

// A scale worked out by a division can be infinite or not a number. It becomes 1 here, before it
// can spoil the node's transform.
void PreschoolField::setScale(float scale) { KivoNode::setScale(std::isfinite(scale) ? scale : 1.0f); }

void PreschoolField::onEnter() {
  if (clickable_) {
    // Leaving first: a field entered twice must not be registered twice.
    TouchDispatcher& dispatcher = Director::instance().touchDispatcher();
    dispatcher.removeDelegate(this);
    dispatcher.addTargetedDelegate(this, 0, true);
  }
  KivoNode::onEnter();
}

void PreschoolField::onExit() {
  // Removed whatever clickable_ says, and the flag is left as it is, so entering again restores
  // the registration.
  Director::instance().touchDispatcher().removeDelegate(this);
  KivoNode::onExit();
}

// The field paints nothing itself. What shows comes from its children.
void PreschoolField::draw(Renderer&, const AffineTransform&) {}

void PreschoolField::visit(Renderer& renderer, const AffineTransform& parentWorld) {
  // An empty rectangle means no clipping. In the other branch the scissor is pushed and popped
  // around the whole visit, so the children are clipped too, and the two calls must stay paired.
  if (clipRect_ == Rect()) {
    KivoNode::visit(renderer, parentWorld);
    return;
  }
  // The rectangle is in the parent's space, so the parent's transform takes it to the window.
  const Rect local(clipRect_.origin + getPosition(), clipRect_.size);
  renderer.pushScissor(parentWorld.applyToRect(local));
  KivoNode::visit(renderer, parentWorld);
  renderer.popScissor();
}

void PreschoolField::describe(JsonWriter& out, float windowHeight) const {
  KivoNode::describe(out, windowHeight);
  out.key("kind").value(type_);
  out.key("value").value(value_);
  out.key("index").value(idNumber_);
  out.key("checked").value(check_);
  out.key("correct");
  // Null until the field has been judged, which keeps "not judged yet" apart from "wrong".
  if (judged_) {
    out.value(correct_);
  } else {
    out.null();
  }
  out.key("disabled").value(disabled_);
  // A box takes precedence over a matching field. The tag is -1 when there is neither.
  const PreschoolField* target = box_ ? box_.get() : covalue_.get();
  out.key("target").value(target ? target->getTag() : -1);
  out.key("attached").beginArray();
  for (const auto& [key, field] : attached_) out.value(field ? field->getTag() : -1);
  out.endArray();
  out.key("row").value(row_);
  out.key("rowWidths").beginArray();
  for (int w : rowWidths_) out.value(w);
  out.endArray();
  out.key("insideValue").value(double(insideValue_));
  out.key("line");
  if (connectionLine_) {
    const Sprite* picture = connectionLine_->getPlainSprite();
    const Vec2 anchor = connectionLine_->getAnchorPoint();
    out.beginObject();
    out.key("picture").value(connectionLinePicture_);
    out.key("anchor").beginArray().value(double(anchor.x)).value(double(anchor.y)).endArray();
    out.key("flipX").value(picture && picture->isFlipX());
    out.key("flipY").value(picture && picture->isFlipY());
    out.endObject();
  } else {
    out.null();
  }
  out.key("clip");
  if (clipRect_ == Rect()) {
    out.null();
  } else {
    out.beginArray()
        .value(double(clipRect_.origin.x))
        .value(double(clipRect_.origin.y))
        .value(double(clipRect_.size.width))
        .value(double(clipRect_.size.height))
        .endArray();
  }
  const Vec2 p = getPosition();
  out.key("position").beginArray().value(double(p.x)).value(double(p.y)).endArray();
  const Size s = getContentSize();
  out.key("size").beginArray().value(double(s.width)).value(double(s.height)).endArray();
}

// Returned in the order of attached_. The pointers hold no reference of their own, so a caller
// that detaches fields while walking the list must keep them alive itself.
std::vector<PreschoolField*> PreschoolField::attachedFields() const {
  std::vector<PreschoolField*> out;
  for (const auto& [key, field] : attached_) out.push_back(field.get());
  return out;
}

// The builders that need the text come through here, while buildDomino indexes value_ directly and
// so has to count the quote.
std::string PreschoolField::valueText() const { return innerText(value_); }

// Compares whole names: "box" does not match "box_1", so each variant has to be listed by the
// caller.
bool PreschoolField::isKind(std::initializer_list<const char*> kinds) const {
  for (const char* k : kinds)
    if (type_ == k) return true;
  return false;
}
