import type { RouteObject } from 'react-router';
import App from './App';

export const routes: RouteObject[] = [
  { path: '/', element: <App /> },
  { path: '*', element: <App /> },
];
