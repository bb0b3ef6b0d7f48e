// The SDL2 host: every visible top-level window is a real window whose
// composed pixels are presented through a streaming texture (stretched to the
// output on high-DPI displays); SDL input becomes raw input of the window
// manager, which synthesises double clicks and shift states itself.
#include "platform/host/sdl_host.h"

#ifdef VX_HAVE_SDL2

#include <SDL.h>

#include <map>
#include <vector>

#include "platform/controls/host_link.h"
#include "platform/core/unicode.h"

namespace vx::plat {

namespace {

// Maps SDL key codes to the window manager's virtual keys; keys not listed give 0, which Translate
// drops. Letters map to their upper-case codes, so SDLK_c becomes 'C' whether or not Shift is
// held.
std::uint16_t VirtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint16_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<std::uint16_t>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<std::uint16_t>(VK_F1 + (key - SDLK_F1));
  // Keypad 1 to 9 map in order onto VK_NUMPAD1 to VK_NUMPAD9, so SDLK_KP_5 becomes VK_NUMPAD0 + 1
  // + 4; keypad 0 is mapped separately in the switch.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<std::uint16_t>(VK_NUMPAD0 + 1 + (key - SDLK_KP_1));
  switch (key) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    // Left and right modifiers collapse into one virtual key each.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
  }
}

// Keys that type a control character, which SDL's text input leaves out.
char16_t ControlCharOf(std::uint16_t vk, bool ctrl) {
  switch (vk) {
    case VK_RETURN: return u'\r';
    case VK_TAB: return u'\t';
    case VK_BACK: return u'\b';
    case VK_ESCAPE: return 0x1B;
    default: break;
  }
  // Ctrl with a letter types its control code: Ctrl+A gives 1 and Ctrl+Z gives 26. Enter, Tab,
  // Backspace and Escape are handled above, so they type their character with or without Ctrl.
  if (ctrl && vk >= 'A' && vk <= 'Z') return static_cast<char16_t>(vk - 'A' + 1);
  return 0;
}

// Shapes without a matching SDL system cursor fall back to the arrow.
SDL_SystemCursor SystemCursorOf(TCursorShape shape) {
  switch (shape) {
    case TCursorShape::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case TCursorShape::Wait:
    case TCursorShape::AppStarting: return SDL_SYSTEM_CURSOR_WAIT;
    case TCursorShape::Cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case TCursorShape::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case TCursorShape::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case TCursorShape::SizeWE:
    case TCursorShape::HSplit: return SDL_SYSTEM_CURSOR_SIZEWE;
    case TCursorShape::SizeNS:
    case TCursorShape::VSplit: return SDL_SYSTEM_CURSOR_SIZENS;
    case TCursorShape::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case TCursorShape::No:
    case TCursorShape::NoDrop: return SDL_SYSTEM_CURSOR_NO;
    case TCursorShape::Hand: return SDL_SYSTEM_CURSOR_HAND;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

class TSdlHost : public THost {
public:
  TSdlHost() = default;
  // Windows and cursors are released before SDL_Quit, while SDL is still running.
  ~TSdlHost() override {
    for (auto& [hwnd, w] : FWindows) Close(w);
    for (auto& [handle, cursor] : FCursors) SDL_FreeCursor(cursor);
    SDL_Quit();
  }

  const char* Name() const override { return "sdl"; }
  std::uint32_t Now() override { return SDL_GetTicks(); }

  TSize ScreenSize() const override {
    SDL_DisplayMode mode;
    // Display 0 is queried; when that fails the size falls back to 1024 x 768.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return TSize{1024, 768};
    return TSize{mode.w, mode.h};
  }

  // Drains every pending SDL event into the window manager without blocking.
  void PumpEvents() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e);
    // Loops that only process messages (a tool scrolling while it drags)
    // never wait: show their changes about 60 times a second anyway.
    if (SDL_GetTicks() - FLastPresent >= 16) Present();
  }

  bool WaitEvents(std::uint32_t timeoutMs) override {
    // Draws first, so the screen shows what the program did before the loop blocks.
    Present();
    if (timeoutMs == kWaitForever && FWindows.empty()) return false;  // no window: no input can come
    SDL_Event e;
    // SDL takes the timeout as an int, so larger values are clamped to 0x7FFFFFFF. The function
    // returns true even when the timeout passes with no event.
    const int got = timeoutMs == kWaitForever ? SDL_WaitEvent(&e)
                                              : SDL_WaitEventTimeout(&e, static_cast<int>(std::min<std::uint32_t>(timeoutMs, 0x7FFFFFFF)));
    if (got) Translate(e);
    return true;
  }

  void WindowShown(HWND hwnd) override {
    RECT r;
    GetWindowRect(hwnd, &r);
    // operator[] inserts an empty entry for a new window, which is removed again if SDL cannot
    // create the window.
    Win& w = FWindows[hwnd];
    if (!w.Window) {
      const std::string title = Title(hwnd);
      // The SDL window is created hidden at the window manager's bounds, with a size of at least 1
      // x 1, and is shown below once it is registered.
      w.Window = SDL_CreateWindow(title.c_str(), r.Left, r.Top, std::max(1, r.Width()), std::max(1, r.Height()),
                                  SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
      if (!w.Window) {
        FWindows.erase(hwnd);
        return;
      }
      w.Renderer = SDL_CreateRenderer(w.Window, -1, 0);
      // Falls back to SDL's software renderer when no accelerated one can be created.
      if (!w.Renderer) w.Renderer = SDL_CreateRenderer(w.Window, -1, SDL_RENDERER_SOFTWARE);
      // Events carry SDL window IDs; this map routes them back to the HWND.
      FById[SDL_GetWindowID(w.Window)] = hwnd;
    }
    SDL_ShowWindow(w.Window);
    // Clears the generation that Present last drew, so its next call no longer matches an earlier
    // redraw and draws the window just shown.
    FPresentedAt = 0;
  }

  void WindowHidden(HWND hwnd) override {
    auto it = FWindows.find(hwnd);
    // The SDL window and its texture are kept, so WindowShown reuses them.
    if (it != FWindows.end()) SDL_HideWindow(it->second.Window);
  }

  void WindowDestroyed(HWND hwnd) override {
    auto it = FWindows.find(hwnd);
    if (it == FWindows.end()) return;
    // The ID is read before Close, which resets Window to null.
    FById.erase(SDL_GetWindowID(it->second.Window));
    Close(it->second);
    FWindows.erase(it);
  }

  void WindowBoundsChanged(HWND hwnd) override {
    auto it = FWindows.find(hwnd);
    if (it == FWindows.end()) return;
    RECT r;
    GetWindowRect(hwnd, &r);
    // Moves and resizes the SDL window to the window manager's bounds; sizes are at least 1 x 1,
    // as in WindowShown.
    SDL_SetWindowPosition(it->second.Window, r.Left, r.Top);
    SDL_SetWindowSize(it->second.Window, std::max(1, r.Width()), std::max(1, r.Height()));
    FPresentedAt = 0;
  }

  void WindowTextChanged(HWND hwnd) override {
    auto it = FWindows.find(hwnd);
    if (it != FWindows.end()) SDL_SetWindowTitle(it->second.Window, Title(hwnd).c_str());
  }

  void CursorChanged(HCURSOR cursor) override {
    // When no SDL cursor can be made, the current one stays.
    if (SDL_Cursor* c = CursorFor(cursor)) SDL_SetCursor(c);
    TCursorImage image;
    // A cursor whose shape is None hides the system pointer; any other cursor shows it.
    SDL_ShowCursor(GetCursorImage(cursor, &image) && image.Shape == TCursorShape::None ? SDL_DISABLE : SDL_ENABLE);
  }

  void CursorMoved(TPoint screen) override { SDL_WarpMouseGlobal(screen.x, screen.y); }

  // Confining needs SDL 2.0.18 or later; older builds ignore the request.
  void CursorConfined(const TRect* screen) override {
#if SDL_VERSION_ATLEAST(2, 0, 18)
    for (auto& [hwnd, w] : FWindows) {
      if (!screen) {
        SDL_SetWindowMouseRect(w.Window, nullptr);
        continue;
      }
      RECT r;
      GetWindowRect(hwnd, &r);
      // The screen rectangle is made relative to each window. Example: a window at (100, 50) sized
      // 400 x 300 and a rectangle at (150, 80) sized 50 x 40 give (50, 30, 50, 40), which lies
      // inside. The same rectangle 100 wide at (450, 80) ends at 450, past 400, so that window is
      // released instead.
      const SDL_Rect local{screen->Left - r.Left, screen->Top - r.Top, screen->Width(), screen->Height()};
      const bool inside = local.x >= 0 && local.y >= 0 && local.x + local.w <= r.Width() && local.y + local.h <= r.Height();
      SDL_SetWindowMouseRect(w.Window, inside ? &local : nullptr);
    }
#else
    (void)screen;
#endif
  }

  void ShowMessage(const String& title, const String& text) override {
    // An error box with no parent window.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, StringToUtf8(title).c_str(), StringToUtf8(text).c_str(), nullptr);
  }

private:
  // One SDL window with the renderer and streaming texture that show it. Pixels is the buffer that
  // ComposeWindow fills, and TextureW and TextureH record the size the texture was made at.
  struct Win {
    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;
    int TextureW = 0;
    int TextureH = 0;
    std::vector<std::uint32_t> Pixels;
  };

  static std::string Title(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    // Room for the terminator that GetWindowTextW writes, which the resize then drops.
    String text(static_cast<std::size_t>(n) + 1, u'\0');
    GetWindowTextW(hwnd, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    return StringToUtf8(text);
  }

  // Releases in reverse order of creation; resetting to Win{} leaves only null pointers, so a
  // second Close does nothing.
  static void Close(Win& w) {
    if (w.Texture) SDL_DestroyTexture(w.Texture);
    if (w.Renderer) SDL_DestroyRenderer(w.Renderer);
    if (w.Window) SDL_DestroyWindow(w.Window);
    w = Win{};
  }

  void Present() {
    // Recorded even when nothing is drawn, so PumpEvents waits another 16 ms before trying again.
    FLastPresent = SDL_GetTicks();
    // Nothing has changed since the last draw.
    if (FPresentedAt == ScreenGeneration()) return;
    FPresentedAt = ScreenGeneration();
    for (auto& [hwnd, w] : FWindows) {
      if (!IsWindowVisible(hwnd) || !w.Renderer) continue;
      RECT r;
      GetWindowRect(hwnd, &r);
      const int width = std::max(1, r.Width()), height = std::max(1, r.Height());
      // A new or resized window gets a new texture and a buffer of opaque black pixels
      // (0xFF000000).
      if (!w.Texture || w.TextureW != width || w.TextureH != height) {
        if (w.Texture) SDL_DestroyTexture(w.Texture);
        w.Texture = SDL_CreateTexture(w.Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        w.TextureW = width;
        w.TextureH = height;
        w.Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
      }
      if (!w.Texture) continue;
      TPixelView view;
      view.Pixels = w.Pixels.data();
      view.Width = width;
      view.Height = height;
      // The stride counts pixels, while SDL_UpdateTexture below takes a pitch in bytes: width * 4.
      view.Stride = width;
      ComposeWindow(hwnd, view);
      SDL_UpdateTexture(w.Texture, nullptr, w.Pixels.data(), width * 4);
      SDL_RenderClear(w.Renderer);
      SDL_RenderCopy(w.Renderer, w.Texture, nullptr, nullptr);  // stretched to the output: high-DPI aware
      SDL_RenderPresent(w.Renderer);
    }
  }

  HWND WindowOf(Uint32 id) const {
    auto it = FById.find(id);
    return it == FById.end() ? nullptr : it->second;
  }

  // SDL reports mouse positions relative to the window; adding the window's origin gives screen
  // coordinates, and a window the host does not know passes them through unchanged.
  TPoint ToScreen(Uint32 windowId, int x, int y) const {
    HWND hwnd = WindowOf(windowId);
    if (!hwnd) return TPoint{x, y};
    RECT r;
    GetWindowRect(hwnd, &r);
    return TPoint{r.Left + x, r.Top + y};
  }

  static TMouseButton ButtonOf(Uint8 b) {
    // Every button other than right and middle, the extra buttons included, counts as left.
    return b == SDL_BUTTON_RIGHT ? mbRight : b == SDL_BUTTON_MIDDLE ? mbMiddle : mbLeft;
  }

  void Translate(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        // Quitting asks each window to close through the window manager rather than ending the
        // program here.
        for (auto& [hwnd, w] : FWindows) HostCloseWindow(hwnd);
        break;
      case SDL_WINDOWEVENT: {
        HWND hwnd = WindowOf(e.window.windowID);
        if (!hwnd) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: HostCloseWindow(hwnd); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: HostResizeWindow(hwnd, e.window.data1, e.window.data2); break;
          case SDL_WINDOWEVENT_MOVED: HostMoveWindow(hwnd, e.window.data1, e.window.data2); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: HostActivateWindow(hwnd); break;
          // Part of the window must be drawn again, so the next Present redraws.
          case SDL_WINDOWEVENT_EXPOSED: FPresentedAt = 0; break;
          default: break;
        }
        break;
      }
      case SDL_MOUSEMOTION:
        InjectMouseMove(ToScreen(e.motion.windowID, e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        InjectMouseButton(ButtonOf(e.button.button),
                          e.type == SDL_MOUSEBUTTONDOWN ? TKeyAction::Press : TKeyAction::Release,
                          ToScreen(e.button.windowID, e.button.x, e.button.y));
        break;
      case SDL_MOUSEWHEEL: {
        // Sideways-only turns (tilt wheels, touchpads) carry no vertical
        // notch; "natural" scrolling reports the opposite sign. The modifier
        // keys come from the key events that arrived before, as for clicks.
        const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (notches == 0) break;
        POINT p;
        // The wheel is delivered at the window manager's current cursor position.
        GetCursorPos(&p);
        InjectMouseWheel(notches * WHEEL_DELTA, p);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const std::uint16_t vk = VirtualKeyOf(e.key.keysym.sym);
        if (!vk) break;
        const bool down = e.type == SDL_KEYDOWN;
        InjectKey(vk, down ? TKeyAction::Press : TKeyAction::Release);
        // Control characters follow the key press only, never the release.
        if (down)
          if (const char16_t ch = ControlCharOf(vk, (e.key.keysym.mod & KMOD_CTRL) != 0)) InjectChar(ch);
        break;
      }
      case SDL_TEXTINPUT:
        // Text arrives as UTF-8 and is injected one UTF-16 unit at a time, so a character outside
        // the basic plane arrives as two InjectChar calls.
        for (char16_t c : Utf8ToString(e.text.text)) InjectChar(c);
        break;
      default: break;
    }
  }

  // SDL cursors are made once per HCURSOR and cached. A cursor that cannot be made is not cached,
  // so the next call tries again.
  SDL_Cursor* CursorFor(HCURSOR cursor) {
    auto it = FCursors.find(cursor);
    if (it != FCursors.end()) return it->second;
    TCursorImage image;
    if (!GetCursorImage(cursor, &image)) return nullptr;
    SDL_Cursor* made = nullptr;
    if (image.Shape != TCursorShape::Custom) {
      made = SDL_CreateSystemCursor(SystemCursorOf(image.Shape));
    } else if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(image.Pixels.data(), image.Width, image.Height, 32,
                                                                    image.Width * 4, SDL_PIXELFORMAT_ARGB8888)) {
      // The surface wraps the image's ARGB pixels without copying them (pitch width * 4) and is
      // freed as soon as the cursor exists.
      made = SDL_CreateColorCursor(s, image.HotSpot.x, image.HotSpot.y);
      SDL_FreeSurface(s);
    }
    if (made) FCursors[cursor] = made;
    return made;
  }

  std::map<HWND, Win> FWindows;
  // SDL window ID to HWND, kept in step with FWindows by WindowShown and WindowDestroyed.
  std::map<Uint32, HWND> FById;
  // Owned SDL cursors, freed in the destructor.
  std::map<HCURSOR, SDL_Cursor*> FCursors;
  // The ScreenGeneration value that Present last drew; 0 forces the next draw.
  std::uint64_t FPresentedAt = 0;
  // SDL_GetTicks at the last call to Present, for the 16 ms throttle in PumpEvents.
  Uint32 FLastPresent = 0;
};

}  // namespace

std::unique_ptr<THost> CreateSdlHost() {
  // A failed SDL_Init yields no host.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return nullptr;
  // Without this, SDL sends no SDL_TEXTINPUT events, and only the control characters from key
  // presses would be typed.
  SDL_StartTextInput();
  return std::make_unique<TSdlHost>();
}

}  // namespace vx::plat

#else

namespace vx::plat {

// Builds without SDL2 have no SDL host to make.
std::unique_ptr<THost> CreateSdlHost() { return nullptr; }

}  // namespace vx::plat

#endif
