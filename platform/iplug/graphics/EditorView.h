#pragma once

namespace Steinberg
{
class IPlugView;
}
class IGraphics;
class IPlugBase;

// The plug-in's editor as a VST 3 view: Width() x Height() of `graphics`,
// fixed size, platform type "X11EmbedWindowID" only. attached() opens the
// editor as a child of the host's X11 window and repaints what changed at
// the editor's frame rate through the host's run loop (the IRunLoop that
// the frame given to setFrame answers), or through a thread of its own
// where the host offers none; removed() stops that and closes the window.
// attached() lets nothing escape into the host: when the window can't be
// opened or neither the host's run loop nor a thread of its own can drive
// it, it answers kResultFalse and leaves no window behind.
// Controls and values live in `graphics`, so they survive closing.
//
// Answers a new view holding one reference (the caller's), or null, with
// the reason on standard error, when `graphics` can't be shown: it is not
// a Linux editor, its images are missing, or a view of it is open already.
// [ui thread]
Steinberg::IPlugView* CreateEditorView(IPlugBase* plug, IGraphics* graphics);

// The view of `graphics` that exists now (created by CreateEditorView and
// not yet released), or null; no reference is added. The host's context
// menu is asked for on behalf of this view. [ui thread]
Steinberg::IPlugView* GetEditorView(IGraphics* graphics);
