/*
 * Keeps the ordered list of controls behind one editor, paints them into a memory canvas and
 * routes mouse input to them. List order is paint order and, searched backwards, hit order, so the
 * control painted last wins a click. Draw sets mClip for one pass, and DrawBitmap, called back by
 * the controls, clips against it. A press stores the control's index in mMouseCapture; drags and
 * the release then go to that index wherever the mouse is, and mEditBegun remembers whether the
 * host is still owed an end-of-edit call.
 */
#include "platform/iplug/graphics/IGraphics.h"

#include "platform/iplug/IPlugBase.h"
#include "platform/iplug/graphics/EditorView.h"
#include "platform/iplug/graphics/IBitmapControl.h"
#include "platform/iplug/graphics/IControl.h"
#include "platform/iplug/graphics/ImageCache.h"
#include "platform/iplug/graphics/ResourceLookup.h"

namespace
{
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
}

// The canvas is built from the clamped mWidth and mHeight, so both have to stay declared before
// mCanvas in the class.
IGraphics::IGraphics(IPlugBase* plug, int width, int height, int fps)
  : mPlug(plug)
  , mWidth(width > 0 ? width : 0)
  , mHeight(height > 0 ? height : 0)
  , mFPS(fps > 0 ? fps : kDefaultFPS)
  , mCanvas(mWidth, mHeight, kOpaqueBlack)
{
}

IGraphics::~IGraphics() = default;

void IGraphics::SetParameterFromPlug(int paramIdx, double normalizedValue)
{
  // Several controls may be bound to one parameter, so the search does not stop at the first
  // match.
  for (const auto& control : mControls)
    if (control->ParamIdx() == paramIdx)
      control->SetValueFromPlug(normalizedValue);
}

Steinberg::IPlugView* IGraphics::CreateView()
{
  return CreateEditorView(mPlug, this);
}

Steinberg::IPlugView* IGraphics::OpenView()
{
  return GetEditorView(this);
}

void IGraphics::SetBundleID(const char* bundleID)
{
  mBundleID = bundleID ? bundleID : "";
}

IBitmap IGraphics::LoadImageStrip(int id, const char* name, int nStates, bool framesAreHorizontal)
{
  std::string path, error;
  std::shared_ptr<const PixelBuffer> image;
  // The lookup and the decode write to the same `error`, and a failed lookup skips the decode, so
  // the single null check below covers both.
  if (ImageResourcePath(ModuleResourcesFolder(), name, &path, &error))
    image = ImageCache::Load(id, path, &error);
  if (!image)
  {
    AddLoadError("image " + std::to_string(id) + " (" + (name ? name : "") + "): " + error);
    return IBitmap(nullptr, id, nStates, framesAreHorizontal);
  }
  return IBitmap(image, id, nStates, framesAreHorizontal);
}

void IGraphics::AttachBackgroundImage(int id, const char* name)
{
  const IBitmap background = LoadImageStrip(id, name, 1, false);
  // Inserting at the front moves every control already attached up by one, so an index that
  // AttachEditorControl answered earlier then names its neighbour.
  mControls.insert(mControls.begin(), std::make_unique<IBitmapControl>(mPlug, 0, 0, &background));
}

int IGraphics::AttachEditorControl(IControl* control)
{
  mControls.emplace_back(control);
  return int(mControls.size()) - 1;
}

IControl* IGraphics::GetControl(int idx) const
{
  return idx >= 0 && idx < NControls() ? mControls[size_t(idx)].get() : nullptr;
}

void IGraphics::AddLoadError(const std::string& message)
{
  if (!mLoadError.empty())
    mLoadError += "; ";
  mLoadError += message;
}

bool IGraphics::CollectDirty(IRECT* rect)
{
  IRECT area;
  bool any = false;
  for (const auto& control : mControls)
    if (control->TakeDirty())
    {
      any = true;
      // The result is one bounding rectangle: dirty controls at (0, 0, 10, 10) and (90, 90, 100,
      // 100) give the whole 100 x 100 area, including what lies between.
      area = area.Union(control->GetRECT());
    }
  *rect = area.Intersect(mCanvas.Bounds());
  // True can come with an empty `rect`, when the dirty controls lie wholly outside the canvas.
  return any;
}

void IGraphics::SetAllControlsDirty()
{
  for (const auto& control : mControls)
    control->SetDirty();
}

void IGraphics::Draw(const IRECT& rect)
{
  mClip = rect.Intersect(mCanvas.Bounds());
  if (mClip.Empty())
    return;
  mCanvas.Fill(mClip, kOpaqueBlack);
  for (const auto& control : mControls)
    if (control->GetRECT().Intersects(mClip))
      control->Draw(*this);
  // An empty clip outside a pass makes a stray DrawBitmap call paint nothing.
  mClip = IRECT();
}

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& dest, int frame)
{
  if (!bitmap.IsValid())
    return;
  // Only the corner of `dest` places the frame, which is never scaled: a frame larger than `dest`
  // is cut off.
  mCanvas.Blend(*bitmap.mData, bitmap.FrameRect(frame), dest.L, dest.T, dest.Intersect(mClip));
}

int IGraphics::FindControl(int x, int y) const
{
  for (int i = NControls() - 1; i >= 0; --i)
    if (mControls[size_t(i)]->GetRECT().Contains(x, y))
      return i;
  return -1;
}

void IGraphics::OnMouseDown(int x, int y, const IMouseMod& mod)
{
  if (mMouseCapture >= 0)
    return; // another button is already held
  const int c = FindControl(x, y);
  if (c < 0)
    return;
  IControl* control = mControls[size_t(c)].get();
  const int paramIdx = control->ParamIdx();
  if (paramIdx >= 0 && (mod.R || mod.Cmd))
  {
    if (mPlug)
      mPlug->PopupHostContextMenuForParam(paramIdx, x, y);
    return;
  }
  mMouseCapture = c;
  mLastX = x;
  mLastY = y;
  // Recorded at the press so that OnMouseUp ends an edit exactly when one was begun here; true
  // also implies that mPlug is not null.
  mEditBegun = paramIdx >= 0 && mPlug;
  if (mEditBegun)
    mPlug->BeginInformHostOfParamChange(paramIdx);
  control->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseUp(int x, int y, const IMouseMod& mod)
{
  if (mMouseCapture < 0)
    return;
  IControl* control = mControls[size_t(mMouseCapture)].get();
  // Cleared before the control is called, while the host hears the end of the edit only
  // afterwards, so a last change made in the control's OnMouseUp still belongs to the edit.
  mMouseCapture = -1;
  control->OnMouseUp(x, y, mod);
  if (mEditBegun)
    mPlug->EndInformHostOfParamChange(control->ParamIdx());
  mEditBegun = false;
}

void IGraphics::ReleaseMouseCapture()
{
  OnMouseUp(mLastX, mLastY, IMouseMod());
}

void IGraphics::OnMouseDrag(int x, int y, const IMouseMod& mod)
{
  if (mMouseCapture < 0)
    return;
  // Movement is relative to the previous event: a press at y = 100 followed by moves to 97 and 95
  // gives dY = -3, then -2.
  const int dX = x - mLastX, dY = y - mLastY;
  mLastX = x;
  mLastY = y;
  if (dX != 0 || dY != 0)
    mControls[size_t(mMouseCapture)]->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseDblClick(int x, int y, const IMouseMod& mod)
{
  if (mMouseCapture >= 0)
    return;
  const int c = FindControl(x, y);
  if (c >= 0)
    mControls[size_t(c)]->OnMouseDblClick(x, y, mod);
}

void IGraphics::OnMouseWheel(int x, int y, const IMouseMod& mod, double notches)
{
  const int c = FindControl(x, y);
  if (c < 0)
    return;
  IControl* control = mControls[size_t(c)].get();
  const int paramIdx = control->ParamIdx();
  // A drag of this same control already has an edit open, and a second begin and end inside it
  // would close that edit before the button goes up.
  const bool ownEdit = paramIdx >= 0 && mPlug && !(mEditBegun && mMouseCapture == c);
  if (ownEdit)
    mPlug->BeginInformHostOfParamChange(paramIdx);
  control->OnMouseWheel(x, y, mod, notches);
  if (ownEdit)
    mPlug->EndInformHostOfParamChange(paramIdx);
}
