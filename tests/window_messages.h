// Window messages sent straight to the window procedure, as the platform would dispatch them.
#pragma once

#include "app/app.h"

inline void Send(MessageKind kind, int x = 0, int y = 0, uint16_t key = 0)
{
    PlatformMessage m{};
    m.kind = kind;
    m.key = key;
    m.x = int16_t(x);
    m.y = int16_t(y);
    WindowProcedure(m);
}
inline void Key(uint16_t key) { Send(MESSAGE_KEY_DOWN, 0, 0, key); }
inline void Press(int x, int y) { Send(MESSAGE_LEFT_DOWN, x, y); }
inline void Move(int x, int y) { Send(MESSAGE_MOUSE_MOVE, x, y); }
inline void Release(int x, int y) { Send(MESSAGE_LEFT_UP, x, y); }
