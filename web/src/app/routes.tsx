import type { RouteObject } from 'react-router';
import { Frame } from './Frame';
import { StatusPage } from './StatusPage';

export const routes: RouteObject[] = [
  {
    element: <Frame />,
    children: [{ path: '*', element: <StatusPage /> }],
  },
];
