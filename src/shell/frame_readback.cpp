#include "shell/frame_readback.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

#include "base/report.h"
#include "platform/gl_proc.h"

namespace {

struct PixelBufferProcs {
  PFNGLGENBUFFERSARBPROC genBuffers = nullptr;
  PFNGLDELETEBUFFERSARBPROC deleteBuffers = nullptr;
  PFNGLBINDBUFFERARBPROC bindBuffer = nullptr;
  PFNGLBUFFERDATAARBPROC bufferData = nullptr;
  PFNGLMAPBUFFERARBPROC mapBuffer = nullptr;
  PFNGLUNMAPBUFFERARBPROC unmapBuffer = nullptr;
};

// Looked up by PixelBuffersAvailable on the GL thread; only used after it said yes.
PixelBufferProcs procs;

size_t KeptOffset(const FramePlan& plan) {
  return (static_cast<size_t>(plan.destY) * plan.outputWidth + plan.destX) * 3;
}

// The read itself: the output's row length lets the kept part land inside the black frame.
void ReadKeptPart(const FramePlan& plan, void* at) {
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, plan.outputWidth);
  glReadBuffer(GL_BACK);
  glReadPixels(plan.sourceX, plan.sourceY, plan.copyWidth, plan.copyHeight, GL_RGB, GL_UNSIGNED_BYTE, at);
  glPopClientAttrib();
}

}  // namespace

bool PixelBuffersAvailable() {
  // Mesa hands out an address for any name, so the extension string must agree too.
  if (glutExtensionSupported("GL_ARB_pixel_buffer_object") == 0 ||
      glutExtensionSupported("GL_ARB_vertex_buffer_object") == 0)
    return false;
  LookUpGlProc(procs.genBuffers, "glGenBuffersARB");
  LookUpGlProc(procs.deleteBuffers, "glDeleteBuffersARB");
  LookUpGlProc(procs.bindBuffer, "glBindBufferARB");
  LookUpGlProc(procs.bufferData, "glBufferDataARB");
  LookUpGlProc(procs.mapBuffer, "glMapBufferARB");
  LookUpGlProc(procs.unmapBuffer, "glUnmapBufferARB");
  return procs.genBuffers && procs.deleteBuffers && procs.bindBuffer && procs.bufferData && procs.mapBuffer &&
         procs.unmapBuffer;
}

size_t FrameBytes(const FramePlan& plan) {
  return static_cast<size_t>(plan.outputWidth) * static_cast<size_t>(plan.outputHeight) * 3;
}

bool OpenFrameReadback(FrameReadback& readback, const FramePlan& plan, bool usePixelBuffers) {
  readback = FrameReadback{};
  readback.plan = plan;
  const size_t bytes = FrameBytes(plan);
  readback.pixelBuffers = usePixelBuffers && PixelBuffersAvailable();
  if (!readback.pixelBuffers) {
    for (std::vector<uint8_t>& memory : readback.memory) memory.assign(bytes, 0);
    return true;
  }
  while (glGetError() != GL_NO_ERROR) {
  }
  const std::vector<uint8_t> black(bytes, 0);
  procs.genBuffers(2, readback.buffers);
  for (const unsigned buffer : readback.buffers) {
    procs.bindBuffer(GL_PIXEL_PACK_BUFFER_ARB, buffer);
    procs.bufferData(GL_PIXEL_PACK_BUFFER_ARB, static_cast<GLsizeiptrARB>(bytes), black.data(), GL_STREAM_READ_ARB);
  }
  procs.bindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%x", error);
    Warn("export", "the driver refused two pixel buffers of " + std::to_string(bytes) + " bytes (GL error " + code +
                       ")");
    CloseFrameReadback(readback);
    return false;
  }
  return true;
}

void ReadFrameIntoSlot(FrameReadback& readback, int slot) {
  const size_t at = KeptOffset(readback.plan);
  if (!readback.pixelBuffers) {
    ReadKeptPart(readback.plan, readback.memory[slot].data() + at);
    return;
  }
  // Bound only for the read: any other glReadPixels of the engine (the flares' depth test) must
  // keep writing to memory.
  procs.bindBuffer(GL_PIXEL_PACK_BUFFER_ARB, readback.buffers[slot]);
  ReadKeptPart(readback.plan, reinterpret_cast<void*>(at));
  procs.bindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
}

const uint8_t* SlotPixels(FrameReadback& readback, int slot) {
  if (!readback.pixelBuffers) return readback.memory[slot].data();
  if (readback.mapped[slot] == nullptr) {
    procs.bindBuffer(GL_PIXEL_PACK_BUFFER_ARB, readback.buffers[slot]);
    readback.mapped[slot] = static_cast<const uint8_t*>(procs.mapBuffer(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB));
    procs.bindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
  }
  return readback.mapped[slot];
}

void ReleaseSlot(FrameReadback& readback, int slot) {
  if (!readback.pixelBuffers || readback.mapped[slot] == nullptr) return;
  procs.bindBuffer(GL_PIXEL_PACK_BUFFER_ARB, readback.buffers[slot]);
  procs.unmapBuffer(GL_PIXEL_PACK_BUFFER_ARB);
  procs.bindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
  readback.mapped[slot] = nullptr;
}

void CloseFrameReadback(FrameReadback& readback) {
  if (readback.pixelBuffers) {
    ReleaseSlot(readback, 0);
    ReleaseSlot(readback, 1);
    procs.deleteBuffers(2, readback.buffers);
  }
  readback = FrameReadback{};
}

const char* ReadbackPathName(const FrameReadback& readback) {
  return readback.pixelBuffers ? "pixel buffers" : "plain reads";
}
