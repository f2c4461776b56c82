#include "raster/format/ProjWarmUp.h"

#include <proj.h>

ProjWarmUp::ProjWarmUp()
    : m_thread([] {
          // A context and a projection of their own, destroyed at once: the
          // opened database stays with PROJ.
          PJ_CONTEXT* context = proj_context_create();
          if (context == nullptr)
              return;
          proj_log_level(context, PJ_LOG_NONE);
          if (PJ* projection = proj_create(context, "+proj=longlat +ellps=WGS84"))
              proj_destroy(projection);
          proj_context_destroy(context);
      })
{
}

ProjWarmUp::~ProjWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}
