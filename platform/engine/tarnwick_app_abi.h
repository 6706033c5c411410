/* What the engine hands the application library's entry point. The library
 * exports `tarnwick_app_main` (the default entry point) taking a pointer to
 * this record; it returns 0 when its interface has been started. */
#ifndef TARNWICK_APP_ABI_H
#define TARNWICK_APP_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* How the library marks its entry point. A DLL whose sources mark any symbol
 * for export (Qt's generated QML registration does) exports only the marked
 * ones, so on Windows the entry point must be marked as well. */
#if defined(_WIN32)
#  define TW_APP_EXPORT __declspec(dllexport)
#else
#  define TW_APP_EXPORT __attribute__((visibility("default")))
#endif

#define TW_APP_ABI_VERSION 1u
#define TW_APP_DEFAULT_ENTRYPOINT "tarnwick_app_main"

/* Called exactly once per message, possibly before sendMessage returns. */
typedef void (*TwReplyCallback)(void* user, int ok, const char* text);

typedef struct TwAppBinding {
    uint32_t abiVersion;
    void* qmlEngine; /* QQmlEngine* */
    void* view;      /* QQuickView*: the library sets its content */
    const char* assetsPath;
    int argc; /* the host's arguments, UTF-8; the library ignores them */
    const char* const* argv;
    void* channelContext;
    void (*sendMessage)(void* channelContext, const char* channel, const char* method, const char* argument,
                        TwReplyCallback reply, void* replyUser);
} TwAppBinding;

typedef int (*TwAppEntryPoint)(const TwAppBinding* binding);

#ifdef __cplusplus
}
#endif

#endif
