/*
 * Hands each query on to the Top50 model; the source counts as available while the model has at
 * least one sheet.
 */
#include "services/elevation/Top50Elev.h"

#include "raster/dem/Top50dgm.h"

bool Top50Elev::GetElevation(double& elevation, double latitude, double longitude)
{
    return m_model->GetElevation(latitude, longitude, elevation);
}

bool Top50Elev::IsAvailable()
{
    return m_model->GetSheetCount() != 0;
}

bool Top50Elev::Covers(double latitude, double longitude)
{
    return m_model->Covers(latitude, longitude);
}
