import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { TEST_PASSWORD } from '../../../service/test/support/helpers';
import { authPost, AuthError } from '../api';
import { startLocalService } from '../test/localService';
import { linkPath, newestEmailTo, renderScreen } from './testing';

const service = startLocalService();

describe('password reset', () => {
  it('opens the new-password card directly with a token', async () => {
    renderScreen('/reset?token=abc');
    expect(await screen.findByRole('heading', { name: 'Choose a new password' })).toBeVisible();
    expect(screen.getByLabelText('New password')).toBeRequired();
    expect(screen.getByRole('button', { name: 'Change password' })).toBeEnabled();
    expect(screen.queryByRole('heading', { name: 'Reset your password' })).toBeNull();
  });

  it('sends a reset link and says where to', async () => {
    const user = userEvent.setup();
    renderScreen('/reset');
    expect(await screen.findByRole('heading', { name: 'Reset your password' })).toBeVisible();
    expect(screen.getByText('We will email you a link to choose a new one.')).toBeVisible();
    await user.type(screen.getByLabelText('Email'), 'demo@fenmor.local');
    await user.click(screen.getByRole('button', { name: 'Send reset link' }));

    expect(await screen.findByRole('heading', { name: 'Check your email' })).toBeVisible();
    expect(screen.getByText('A reset link is on its way to demo@fenmor.local.')).toBeVisible();
    expect(screen.getByRole('link', { name: 'Back to sign in' })).toHaveAttribute('href', '/login');
    const email = await newestEmailTo(service.url, 'demo@fenmor.local');
    expect(email && linkPath(email)).toMatch(/^\/reset\?token=/);
  });

  it('changes the password from the e-mailed link', async () => {
    await authPost('request-password-reset', {
      email: 'member@fenmor.local',
      redirectTo: '/reset',
    });
    const email = await newestEmailTo(service.url, 'member@fenmor.local');
    if (!email) throw new Error('no reset e-mail');
    const user = userEvent.setup();
    renderScreen(linkPath(email));

    await user.type(await screen.findByLabelText('New password'), 'zebra-lamp-91');
    expect(await screen.findByText('Strong')).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'Change password' }));
    expect(await screen.findByRole('heading', { name: 'Password changed' })).toBeVisible();
    expect(screen.getByText('You can sign in with your new password.')).toBeVisible();
    expect(screen.getByRole('link', { name: 'Go to sign in' })).toHaveAttribute('href', '/login');

    await expect(
      authPost('sign-in/email', { email: 'member@fenmor.local', password: TEST_PASSWORD }),
    ).rejects.toThrow(AuthError);
    await expect(
      authPost('sign-in/email', { email: 'member@fenmor.local', password: 'zebra-lamp-91' }),
    ).resolves.toMatchObject({ twoFactorRedirect: false });
  });

  it("shows the service's message for a link that does not work", async () => {
    const user = userEvent.setup();
    renderScreen('/reset?token=used-or-unknown');
    await user.type(await screen.findByLabelText('New password'), 'zebra-lamp-91');
    await user.click(screen.getByRole('button', { name: 'Change password' }));
    expect(await screen.findByRole('alert')).not.toBeEmptyDOMElement();
    expect(screen.getByLabelText('New password')).toHaveValue('zebra-lamp-91');
  });

  it('holds "Change password" back while the estimate is below Good', async () => {
    const user = userEvent.setup();
    renderScreen('/reset?token=abc');
    await user.type(await screen.findByLabelText('New password'), 'fenmorfenmor');
    expect(await screen.findByText('Weak')).toBeVisible();
    expect(screen.getByRole('button', { name: 'Change password' })).toBeDisabled();
  });
});
