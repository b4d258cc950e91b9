// The thirty-day forecast as the service answers it. Amounts are signed integer cents (positive
// in, negative out).

export type {
  AccountForecast,
  BalancePoint as ForecastPoint,
  EntryBody as ForecastEntry,
  Forecast,
  ForecastEvent,
} from '@service/planning/forecast/schemas';
